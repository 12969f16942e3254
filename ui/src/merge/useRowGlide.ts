// While a row is dragged, the other rows of the merge list glide to their new
// places in 0.18 s instead of jumping: React moves a row in the document at
// once, so each moved row is animated from where it was drawn to where it
// now stands (first, last, invert, play). The animation runs through the
// element's own animations, not through inline style; the placeholder moves
// without one.
import { useLayoutEffect, useRef, type RefObject } from "react";

export const GLIDE_MS = 180;

// The vertical offset a moved row starts its glide from: its old place, plus
// the part of an earlier glide that it had not yet finished, minus its new place.
export function glideStart(oldTop: number, newTop: number, unfinishedShift: number): number {
  return oldTop + unfinishedShift - newTop;
}

function currentShift(row: HTMLElement): number {
  const transform = getComputedStyle(row).transform;
  if (!transform || transform === "none" || typeof DOMMatrixReadOnly !== "function") return 0;
  return new DOMMatrixReadOnly(transform).m42;
}

export function useRowGlide(list: RefObject<HTMLElement | null>, order: readonly string[], reordering: boolean): void {
  const tops = useRef(new Map<string, number>());

  useLayoutEffect(() => {
    const element = list.current;
    const rows = element ? Array.from(element.querySelectorAll<HTMLElement>("[data-file-path]")) : [];
    const placed = new Map<string, number>();
    for (const row of rows) {
      const path = row.dataset.filePath ?? "";
      const top = row.offsetTop;
      placed.set(path, top);
      const before = tops.current.get(path);
      if (!reordering || before === undefined || before === top) continue;
      if (row.classList.contains("is-drag-placeholder") || typeof row.animate !== "function") continue;
      const shift = glideStart(before, top, currentShift(row));
      for (const running of row.getAnimations()) running.cancel();
      if (shift === 0) continue;
      row.animate([{ transform: `translateY(${shift}px)` }, { transform: "translateY(0)" }], {
        duration: GLIDE_MS,
        easing: "ease",
      });
    }
    tops.current = placed;
  }, [list, order, reordering]);
}
