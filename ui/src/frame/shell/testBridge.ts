// A stand-in for the bridge that the program injects, for tests: answers
// commands through a handler, records every call and lets the test fire the
// shell's callbacks.
import type { KaveloBridge } from "./bridge";

export type BridgeHandler = (name: string, args: Record<string, unknown>) => unknown;

export interface TestBridge extends KaveloBridge {
  calls: { name: string; args: Record<string, unknown> }[];
  callbacks: Map<number, (value: unknown) => void>;
  fire(id: number, value: unknown): void;
  callNames(): string[];
}

// The handler answers a command: a returned value resolves the call, a thrown
// value rejects it (as the program's German sentence would).
export function installTestBridge(handler: BridgeHandler): TestBridge {
  let nextId = 1;
  const bridge: TestBridge = {
    calls: [],
    callbacks: new Map(),
    invoke(name: string, args?: unknown) {
      const record = (args ?? {}) as Record<string, unknown>;
      bridge.calls.push({ name, args: record });
      try {
        return Promise.resolve(handler(name, record));
      } catch (failure) {
        return Promise.reject(failure);
      }
    },
    callback(fn) {
      const id = nextId++;
      bridge.callbacks.set(id, fn);
      return id;
    },
    uncallback(id) {
      bridge.callbacks.delete(id);
    },
    fire(id, value) {
      const fn = bridge.callbacks.get(id);
      if (!fn) throw new Error(`no callback ${id}`);
      fn(value);
    },
    callNames() {
      return bridge.calls.map((call) => call.name);
    },
  };
  window.kavelo = bridge;
  return bridge;
}

export function removeTestBridge(): void {
  delete window.kavelo;
}
