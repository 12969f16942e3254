// Subscriptions to the shell's events, among them the window's file drags.
import { invoke, registerCallback, unregisterCallback } from "./bridge";

export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type Unsubscribe = () => void;

// Listens to one event of the main window's webview; answers a function that
// ends the subscription.
export async function listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<Unsubscribe> {
  const callbackId = registerCallback((value) => handler(value as ShellEvent<T>));
  let eventId: number;
  try {
    eventId = await invoke<number>("plugin:event|listen", {
      event,
      target: { kind: "Webview", label: "main" },
      handler: callbackId,
    });
  } catch (failure) {
    unregisterCallback(callbackId);
    throw failure;
  }
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    unregisterCallback(callbackId);
    invoke("plugin:event|unlisten", { event, eventId }).catch(() => undefined);
  };
}

export interface DropPosition {
  x: number;
  y: number;
}

// A file drag over the window: "enter" and "drop" carry the files' paths.
export type DragDropEvent =
  | { type: "enter"; paths: string[]; position: DropPosition }
  | { type: "over"; position: DropPosition }
  | { type: "drop"; paths: string[]; position: DropPosition }
  | { type: "leave" };

interface DragPayload {
  paths?: unknown;
  position?: { x?: unknown; y?: unknown };
}

function position(payload: DragPayload | null): DropPosition {
  const x = Number(payload?.position?.x ?? 0);
  const y = Number(payload?.position?.y ?? 0);
  return { x: Number.isFinite(x) ? x : 0, y: Number.isFinite(y) ? y : 0 };
}

function paths(payload: DragPayload | null): string[] {
  const list = payload?.paths;
  return Array.isArray(list) ? list.filter((path): path is string => typeof path === "string") : [];
}

// Subscribes to the four drag-and-drop events of the window; answers one
// function that ends all four subscriptions. When a subscription fails, those
// already made are ended and the failure passes on.
export async function subscribeDragDrop(handler: (event: DragDropEvent) => void): Promise<Unsubscribe> {
  const made: Unsubscribe[] = [];
  const endAll = () => made.splice(0).forEach((end) => end());
  try {
    made.push(
      await listen<DragPayload>("kavelo://drag-enter", ({ payload }) =>
        handler({ type: "enter", paths: paths(payload), position: position(payload) }),
      ),
    );
    made.push(
      await listen<DragPayload>("kavelo://drag-over", ({ payload }) =>
        handler({ type: "over", position: position(payload) }),
      ),
    );
    made.push(
      await listen<DragPayload>("kavelo://drag-drop", ({ payload }) =>
        handler({ type: "drop", paths: paths(payload), position: position(payload) }),
      ),
    );
    made.push(await listen<null>("kavelo://drag-leave", () => handler({ type: "leave" })));
  } catch (failure) {
    endAll();
    throw failure;
  }
  return endAll;
}
