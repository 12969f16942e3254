import { render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GLIDE_MS, glideStart, useRowGlide } from "./useRowGlide";

describe("glideStart", () => {
  it.each([
    // old top, new top, unfinished shift, start offset
    [0, 72, 0, -72],
    [144, 72, 0, 72],
    [72, 0, -30, 42],
    [72, 72, 10, 10],
  ])("a row from %i to %i with %i px still to go starts at %i", (oldTop, newTop, unfinished, start) => {
    expect(glideStart(oldTop, newTop, unfinished)).toBe(start);
  });
});

// Rows 72 px apart (62 high, gap 10), as the style sheet lays them out.
const ROW_PITCH = 72;

function List({ order, dragged }: { order: string[]; dragged: string | null }) {
  const list = useRef<HTMLDivElement>(null);
  useRowGlide(list, order, dragged !== null);
  return (
    <div ref={list}>
      {order.map((path) => (
        <div key={path} data-file-path={path} className={path === dragged ? "file-row is-drag-placeholder" : "file-row"} />
      ))}
    </div>
  );
}

describe("useRowGlide", () => {
  const animations: { path: string; frames: Keyframe[]; options: KeyframeAnimationOptions }[] = [];

  beforeEach(() => {
    animations.length = 0;
    vi.spyOn(HTMLElement.prototype, "offsetTop", "get").mockImplementation(function (this: HTMLElement) {
      return Array.from(this.parentElement?.children ?? []).indexOf(this) * ROW_PITCH;
    });
    Object.assign(HTMLElement.prototype, {
      animate(this: HTMLElement, frames: Keyframe[], options: KeyframeAnimationOptions) {
        animations.push({ path: this.dataset.filePath ?? "", frames, options });
        return { cancel: () => undefined } as unknown as Animation;
      },
      getAnimations: () => [],
    });
  });

  afterEach(() => {
    vi.restoreAllMocks();
    delete (HTMLElement.prototype as Partial<HTMLElement>).animate;
    delete (HTMLElement.prototype as Partial<HTMLElement>).getAnimations;
  });

  it("lets every moved row but the placeholder glide from its old place while a row is dragged", () => {
    const view = render(<List order={["a", "b", "c"]} dragged="a" />);
    expect(animations).toEqual([]);
    // "a" is dragged below "b": "b" moves up one row, "a" (the placeholder) down.
    view.rerender(<List order={["b", "a", "c"]} dragged="a" />);
    expect(animations).toEqual([
      {
        path: "b",
        frames: [{ transform: `translateY(${ROW_PITCH}px)` }, { transform: "translateY(0)" }],
        options: { duration: GLIDE_MS, easing: "ease" },
      },
    ]);
    // On to the end: "c" moves up.
    view.rerender(<List order={["b", "c", "a"]} dragged="a" />);
    expect(animations.map((animation) => [animation.path, animation.frames[0]])).toEqual([
      ["b", { transform: `translateY(${ROW_PITCH}px)` }],
      ["c", { transform: `translateY(${ROW_PITCH}px)` }],
    ]);
  });

  it("moves nothing when no row is dragged (a removed row, a cleared list)", () => {
    const view = render(<List order={["a", "b", "c"]} dragged={null} />);
    view.rerender(<List order={["b", "c"]} dragged={null} />);
    expect(animations).toEqual([]);
  });
});
