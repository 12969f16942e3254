// Reordering the merge list with the pointer: a floating copy of the grabbed
// row follows the pointer, and the list is reordered live by the midpoint
// rule. Move and release are listened for on the window, so a fast pointer
// that leaves the row does not end the drag.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import { fileNameFromPath } from "../frame/commands/paths";
import { reorderAtPointer, sameOrder, type RowBox } from "./reorder";

export interface FloatingRow {
  path: string;
  label: string;
  width: number;
  height: number;
  offsetX: number;
  offsetY: number;
  x: number;
  y: number;
}

interface WindowListeners {
  move: (event: PointerEvent) => void;
  up: (event: PointerEvent) => void;
}

export interface RowDrag {
  draggedPath: string | null;
  floating: FloatingRow | null;
  startRowDrag: (event: ReactPointerEvent<HTMLElement>, path: string) => void;
  // Read by the drop handler, which must ignore files while a row is dragged.
  isDragging: () => boolean;
}

export function useRowDrag(
  files: RefObject<string[]>,
  replaceFiles: (next: string[]) => void,
  list: RefObject<HTMLElement | null>,
): RowDrag {
  const [draggedPath, setDraggedPath] = useState<string | null>(null);
  const [floating, setFloating] = useState<FloatingRow | null>(null);
  const dragged = useRef<string | null>(null);
  const pointerId = useRef<number | null>(null);
  const frame = useRef<number | null>(null);
  const listeners = useRef<WindowListeners | null>(null);
  const grab = useRef<{ offsetX: number; offsetY: number }>({ offsetX: 0, offsetY: 0 });

  const removeListeners = useCallback(() => {
    const installed = listeners.current;
    listeners.current = null;
    if (installed === null) return;
    window.removeEventListener("pointermove", installed.move);
    window.removeEventListener("pointerup", installed.up);
    window.removeEventListener("pointercancel", installed.up);
  }, []);

  const cancelFrame = useCallback(() => {
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
  }, []);

  const endRowDrag = useCallback(() => {
    cancelFrame();
    removeListeners();
    pointerId.current = null;
    dragged.current = null;
    setDraggedPath(null);
    setFloating(null);
  }, [cancelFrame, removeListeners]);

  const reorder = useCallback(
    (pointerY: number) => {
      const path = dragged.current;
      const element = list.current;
      if (path === null || element === null) return;
      const rows: RowBox[] = Array.from(element.querySelectorAll<HTMLElement>("[data-file-path]")).map((row) => {
        const box = row.getBoundingClientRect();
        return { path: row.dataset.filePath ?? "", top: box.top, height: box.height };
      });
      const next = reorderAtPointer(rows, path, pointerY);
      if (!sameOrder(next, files.current)) replaceFiles(next);
    },
    [files, list, replaceFiles],
  );

  const startRowDrag = useCallback(
    (event: ReactPointerEvent<HTMLElement>, path: string) => {
      if (event.button !== 0 || pointerId.current !== null) return;
      event.preventDefault();
      event.stopPropagation();
      const row = event.currentTarget.closest<HTMLElement>("[data-file-path]");
      if (row === null) return;
      const box = row.getBoundingClientRect();
      grab.current = { offsetX: event.clientX - box.left, offsetY: event.clientY - box.top };
      pointerId.current = event.pointerId;
      dragged.current = path;
      setDraggedPath(path);
      setFloating({
        path,
        label: fileNameFromPath(path),
        width: box.width,
        height: box.height,
        offsetX: grab.current.offsetX,
        offsetY: grab.current.offsetY,
        x: box.left,
        y: box.top,
      });

      removeListeners();
      const move = (moved: PointerEvent) => {
        if (moved.pointerId !== pointerId.current) return;
        if (moved.buttons === 0) {
          endRowDrag();
          return;
        }
        const { clientX, clientY } = moved;
        cancelFrame();
        frame.current = requestAnimationFrame(() => {
          frame.current = null;
          const { offsetX, offsetY } = grab.current;
          setFloating((shown) => (shown === null ? null : { ...shown, x: clientX - offsetX, y: clientY - offsetY }));
          reorder(clientY);
        });
      };
      const up = (released: PointerEvent) => {
        if (released.pointerId !== pointerId.current) return;
        endRowDrag();
      };
      window.addEventListener("pointermove", move);
      window.addEventListener("pointerup", up);
      window.addEventListener("pointercancel", up);
      listeners.current = { move, up };
    },
    [cancelFrame, endRowDrag, removeListeners, reorder],
  );

  // Leaving the page during a drag tears it down.
  useEffect(
    () => () => {
      cancelFrame();
      removeListeners();
    },
    [cancelFrame, removeListeners],
  );

  const isDragging = useCallback(() => dragged.current !== null, []);
  return { draggedPath, floating, startRowDrag, isDragging };
}
