import { describe, expect, it } from "vitest";
import { proposedOutputName } from "./outputName";

describe("proposedOutputName", () => {
  it.each([
    ["/home/anna/Downloads/Kontoauszug.pdf", "Kontoauszug_mit_Text.pdf"],
    ["C:\\Users\\anna\\Downloads\\Bestätigung 2026.PDF", "Bestätigung 2026_mit_Text.pdf"],
    ["/tmp/a.b.pdf", "a.b_mit_Text.pdf"],
    ["/tmp/.pdf", "dokument_mit_Text.pdf"],
    ["", "dokument.pdf"],
  ])("%s proposes %s", (path, expected) => {
    expect(proposedOutputName(path)).toBe(expected);
  });

  it("never proposes the chosen file's own name, also not for an earlier result", () => {
    for (const name of ["Kontoauszug.pdf", "Kontoauszug_mit_Text.pdf", "x_mit_text.PDF"]) {
      expect(proposedOutputName(`/home/anna/Downloads/${name}`).toLowerCase()).not.toBe(name.toLowerCase());
    }
  });
});
