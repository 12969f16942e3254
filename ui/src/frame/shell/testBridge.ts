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
  /** Resolves once every command sent so far is answered and taken up by the page: its answer settled
   * and everything the page chained to it has run (call it inside `act`). It waits for an answer the
   * test still holds back, and not for the page's own timers. */
  idle(): Promise<void>;
}

// The handler answers a command: a returned value resolves the call, a thrown
// value rejects it (as the program's German sentence would).
export function installTestBridge(handler: BridgeHandler): TestBridge {
  let nextId = 1;
  const answers: Promise<unknown>[] = [];
  const bridge: TestBridge = {
    calls: [],
    callbacks: new Map(),
    invoke(name: string, args?: unknown) {
      const record = (args ?? {}) as Record<string, unknown>;
      bridge.calls.push({ name, args: record });
      let answer: Promise<unknown>;
      try {
        answer = Promise.resolve(handler(name, record));
      } catch (failure) {
        answer = Promise.reject(failure);
      }
      answers.push(answer);
      return answer;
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
    async idle() {
      // Commands the page sends while earlier answers are taken up are waited for as well. The page's
      // reactions to a settled answer are microtasks; they have all run before the next macrotask.
      for (let seen = -1; seen !== answers.length; ) {
        seen = answers.length;
        await Promise.allSettled(answers);
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
    },
  };
  window.kavelo = bridge;
  return bridge;
}

export function removeTestBridge(): void {
  delete window.kavelo;
}
