import { describe, expect, it } from "vitest";
import { appendNewPaths, countText, pdfPathsOf, reorderAtPointer, sameOrder, type RowBox } from "./reorder";

// Four rows of 50 px with 10 px between them: midpoints at 25, 85, 145, 205.
const rows = (paths: string[]): RowBox[] => paths.map((path, index) => ({ path, top: index * 60, height: 50 }));

describe("reorderAtPointer", () => {
  it.each<[string, string[], string, number, string[]]>([
    ["above the first midpoint: first", ["a", "b", "c", "d"], "c", 24, ["c", "a", "b", "d"]],
    ["on the first midpoint: after it", ["a", "b", "c", "d"], "c", 25, ["a", "c", "b", "d"]],
    ["below the last midpoint: last", ["a", "b", "c", "d"], "a", 206, ["b", "c", "d", "a"]],
    ["far above the list", ["a", "b", "c"], "b", -500, ["b", "a", "c"]],
    ["far below the list", ["a", "b", "c"], "a", 9000, ["b", "c", "a"]],
    ["between two midpoints", ["a", "b", "c", "d"], "a", 100, ["b", "a", "c", "d"]],
  ])("%s", (_case, paths, dragged, y, expected) => {
    // The placeholder of the dragged row is among the rows and is left out.
    expect(reorderAtPointer(rows(paths), dragged, y)).toEqual(expected);
  });

  it("moves the placeholder only when the pointer crosses a midpoint", () => {
    // a is dragged down over b (midpoint 85): before the midpoint nothing
    // changes, past it a goes behind b.
    const start = ["a", "b", "c"];
    expect(sameOrder(reorderAtPointer(rows(start), "a", 84), start)).toBe(true);
    const moved = reorderAtPointer(rows(start), "a", 86);
    expect(moved).toEqual(["b", "a", "c"]);
    // In the new layout b sits at the top; the same pointer keeps the order.
    expect(sameOrder(reorderAtPointer(rows(moved), "a", 86), moved)).toBe(true);
  });

  it("ignores rows without a path", () => {
    expect(reorderAtPointer([{ path: "", top: 0, height: 50 }, ...rows(["a", "b"])], "b", 0)).toEqual(["b", "a"]);
  });
});

describe("list helpers", () => {
  it("keeps PDFs in any letter case only", () => {
    expect(pdfPathsOf(["/x/A.PDF", "/x/a.pdf.txt", "C:\\b.Pdf", "/x/pdf", "/x/c.pdf"])).toEqual(["/x/A.PDF", "C:\\b.Pdf", "/x/c.pdf"]);
  });

  it("appends new paths only, comparing exact text", () => {
    expect(appendNewPaths(["/a.pdf"], ["/a.pdf", "/A.pdf", "/b.pdf", "/b.pdf"])).toEqual(["/a.pdf", "/A.pdf", "/b.pdf"]);
  });

  it.each([
    [0, "0 PDFs"],
    [1, "1 PDF"],
    [2, "2 PDFs"],
    [11, "11 PDFs"],
  ])("count text of %d is %s", (count, text) => {
    expect(countText(count)).toBe(text);
  });
});
