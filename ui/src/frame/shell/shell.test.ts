import { afterEach, describe, expect, it, vi } from "vitest";
import { subscribeDragDrop, type DragDropEvent } from "./events";
import { installTestBridge, removeTestBridge } from "./testBridge";
import { checkUpdate, closeResource, downloadUpdate, installUpdate } from "./updater";

afterEach(removeTestBridge);

describe("drag-and-drop subscription", () => {
  function shellWithListeners() {
    let nextEventId = 100;
    return installTestBridge((name) => {
      if (name === "plugin:event|listen") return nextEventId++;
      if (name === "plugin:event|unlisten") return null;
      throw `unexpected ${name}`;
    });
  }

  it("listens to the four events of the main webview and hands them on", async () => {
    const bridge = shellWithListeners();
    const seen: DragDropEvent[] = [];
    const end = await subscribeDragDrop((event) => seen.push(event));
    expect(bridge.calls.map((call) => call.args.event)).toEqual([
      "kavelo://drag-enter",
      "kavelo://drag-over",
      "kavelo://drag-drop",
      "kavelo://drag-leave",
    ]);
    for (const call of bridge.calls) {
      expect(call.name).toBe("plugin:event|listen");
      expect(call.args.target).toEqual({ kind: "Webview", label: "main" });
      expect(bridge.callbacks.has(call.args.handler as number)).toBe(true);
    }
    const [enter, over, drop, leave] = bridge.calls.map((call) => call.args.handler as number);
    bridge.fire(enter, { event: "kavelo://drag-enter", id: 100, payload: { paths: ["/a.pdf", "/b.pdf"], position: { x: 10, y: 20 } } });
    bridge.fire(over, { event: "kavelo://drag-over", id: 101, payload: { position: { x: 11, y: 21 } } });
    bridge.fire(drop, { event: "kavelo://drag-drop", id: 102, payload: { paths: ["/a.pdf"], position: { x: 12, y: 22 } } });
    bridge.fire(leave, { event: "kavelo://drag-leave", id: 103, payload: null });
    expect(seen).toEqual([
      { type: "enter", paths: ["/a.pdf", "/b.pdf"], position: { x: 10, y: 20 } },
      { type: "over", position: { x: 11, y: 21 } },
      { type: "drop", paths: ["/a.pdf"], position: { x: 12, y: 22 } },
      { type: "leave" },
    ]);

    end();
    end();
    const unlistens = bridge.calls.filter((call) => call.name === "plugin:event|unlisten");
    expect(unlistens.map((call) => call.args)).toEqual([
      { event: "kavelo://drag-enter", eventId: 100 },
      { event: "kavelo://drag-over", eventId: 101 },
      { event: "kavelo://drag-drop", eventId: 102 },
      { event: "kavelo://drag-leave", eventId: 103 },
    ]);
    expect(bridge.callbacks.size).toBe(0);
  });

  it("ends the subscriptions already made when one is refused, and passes the refusal on", async () => {
    let listens = 0;
    const bridge = installTestBridge((name) => {
      if (name === "plugin:event|listen") {
        listens += 1;
        if (listens === 3) throw "Der Befehl `plugin:event|listen` ist nicht erlaubt.";
        return listens;
      }
      return null;
    });
    await expect(subscribeDragDrop(() => undefined)).rejects.toBe("Der Befehl `plugin:event|listen` ist nicht erlaubt.");
    expect(bridge.calls.filter((call) => call.name === "plugin:event|unlisten").map((call) => call.args.eventId)).toEqual([1, 2]);
    expect(bridge.callbacks.size).toBe(0);
  });
});

describe("updater operations", () => {
  it("check, download with progress, install and release", async () => {
    const events: unknown[] = [];
    const bridge = installTestBridge((name, args) => {
      if (name === "plugin:updater|check") return { rid: 7, currentVersion: "2.1.6", version: "2.2.0", date: null, body: null };
      if (name === "plugin:updater|download") {
        const id = args.onEvent as number;
        bridge.fire(id, { event: "Started", data: { contentLength: 300 } });
        bridge.fire(id, { event: "Progress", data: { chunkLength: 300 } });
        bridge.fire(id, { event: "Finished" });
        return { rid: 8 };
      }
      return null;
    });
    const handle = await checkUpdate(15000);
    expect(handle?.version).toBe("2.2.0");
    const onEvent = vi.fn((event: unknown) => events.push(event));
    await expect(downloadUpdate(7, onEvent)).resolves.toBe(8);
    expect(events).toEqual([
      { event: "Started", data: { contentLength: 300 } },
      { event: "Progress", data: { chunkLength: 300 } },
      { event: "Finished" },
    ]);
    expect(bridge.callbacks.size).toBe(0);
    await installUpdate(7, 8);
    await closeResource(7);
    expect(bridge.calls.map((call) => [call.name, call.args])).toEqual([
      ["plugin:updater|check", { timeout: 15000 }],
      ["plugin:updater|download", { rid: 7, onEvent: expect.any(Number) }],
      ["plugin:updater|install", { rid: 7, packageRid: 8 }],
      ["plugin:resources|close", { rid: 7 }],
    ]);
  });
});
