import { afterEach, describe, expect, it, vi } from "vitest";
import { applyFormat, readToolbarState } from "./formatting";

// jsdom has no editing commands; the document's command functions are
// replaced by a recorder whose states the test sets.
function recordCommands(states: Record<string, boolean[]>) {
  const calls: string[] = [];
  const reads: Record<string, number> = {};
  Object.assign(document, {
    execCommand: vi.fn((command: string, _ui: boolean, value?: string) => {
      calls.push(value === undefined ? command : `${command}=${value}`);
      return true;
    }),
    queryCommandState: vi.fn((command: string) => {
      const list = states[command] ?? [false];
      const index = Math.min(reads[command] ?? 0, list.length - 1);
      reads[command] = (reads[command] ?? 0) + 1;
      return list[index];
    }),
  });
  return calls;
}

afterEach(() => {
  delete (document as unknown as Record<string, unknown>).execCommand;
  delete (document as unknown as Record<string, unknown>).queryCommandState;
  document.body.innerHTML = "";
});

describe("applyFormat", () => {
  it("does nothing without a surface", () => {
    const calls = recordCommands({});
    const afterInput = vi.fn();
    applyFormat(null, "bold", undefined, afterInput);
    expect(calls).toEqual([]);
    expect(afterInput).not.toHaveBeenCalled();
  });

  it("runs bold, italic and underline without CSS styling", () => {
    const surface = document.body.appendChild(document.createElement("div"));
    const calls = recordCommands({});
    const afterInput = vi.fn();
    applyFormat(surface, "italic", undefined, afterInput);
    expect(calls).toEqual(["styleWithCSS=false", "italic"]);
    expect(afterInput).toHaveBeenCalledOnce();
  });

  it("restores emphasis that a font command took away, and only that", () => {
    const surface = document.body.appendChild(document.createElement("div"));
    // Before: bold and underline on; after the font command bold is lost, underline stays.
    const calls = recordCommands({ bold: [true, false], italic: [false, false], underline: [true, true] });
    applyFormat(surface, "fontName", "Arial, Helvetica, sans-serif", () => undefined);
    expect(calls).toEqual([
      "styleWithCSS=true",
      "fontName=Arial, Helvetica, sans-serif",
      "styleWithCSS=false",
      "bold",
    ]);
  });
});

describe("readToolbarState", () => {
  it("takes the flags from the command states and the nearest size, the smaller on a tie", () => {
    const surface = document.body.appendChild(document.createElement("div"));
    surface.innerHTML = '<span style="font-family: Courier New; font-size: 15.2px">x</span>';
    const text = surface.querySelector("span")!.firstChild!;
    const range = document.createRange();
    range.setStart(text, 0);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    recordCommands({ bold: [true], italic: [false], underline: [true] });
    // 15.2 px = 11.4 pt: between 10 and 12, nearer 12.
    expect(readToolbarState(document)).toEqual({
      bold: true,
      italic: false,
      underline: true,
      fontFamily: '"Courier New", Courier, monospace',
      fontSize: "3",
    });
    surface.querySelector("span")!.setAttribute("style", "font-family: Georgia; font-size: 12px");
    // 12 px = 9 pt: as near 8 as 10, the smaller wins.
    expect(readToolbarState(document)).toMatchObject({ fontFamily: '"Times New Roman", Times, serif', fontSize: "1" });
  });
});
