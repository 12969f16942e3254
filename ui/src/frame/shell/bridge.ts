// The page's half of the bridge that the program injects as window.kavelo:
// every call to the program's commands and the shell's operations goes
// through invoke(); the shell calls the page back through registered
// callbacks.

export interface KaveloBridge {
  invoke(name: string, args?: unknown): Promise<unknown>;
  callback?(fn: (value: unknown) => void): number;
  uncallback?(id: number): void;
}

declare global {
  interface Window {
    kavelo?: KaveloBridge;
  }
}

export const BRIDGE_MISSING_TEXT = "Die Verbindung zum Programm ist nicht verfügbar.";

// Calls a command of the program or an operation of the shell. Resolves with
// the JSON answer; rejects with what the bridge delivered (for the program's
// commands, the German sentence as text).
export function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = window.kavelo;
  if (!bridge) return Promise.reject(BRIDGE_MISSING_TEXT);
  try {
    return Promise.resolve(bridge.invoke(name, args)) as Promise<T>;
  } catch (failure) {
    return Promise.reject(failure);
  }
}

// Registers a function that the shell may call with one JSON value; answers
// its id.
export function registerCallback(fn: (value: unknown) => void): number {
  const bridge = window.kavelo;
  if (!bridge || typeof bridge.callback !== "function") throw new Error(BRIDGE_MISSING_TEXT);
  return bridge.callback(fn);
}

export function unregisterCallback(id: number): void {
  const bridge = window.kavelo;
  if (bridge && typeof bridge.uncallback === "function") bridge.uncallback(id);
}
