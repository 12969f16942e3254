#pragma once

namespace kavelo::shell {

// Injected at document start into the program's own page (top frame only):
// window.kavelo.invoke(name, args) -> Promise resolving with the answer's
// JSON value or rejecting with the answer's text; window.kavelo.callback(fn)
// registers a function that the shell may call with one JSON value and
// answers its id, window.kavelo.uncallback(id) removes it.
inline constexpr const char* bridge_script = R"JS((() => {
  if (window.kavelo) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kavelo;
  const invoke = (name, args) => {
    if (!channel) return Promise.reject("Die Verbindung zum Programm ist nicht verfügbar.");
    const message = JSON.stringify({ name: String(name), args: args === undefined ? {} : args });
    return channel.postMessage(message).then((text) => {
      const answer = JSON.parse(text);
      if (answer.ok) return answer.payload;
      throw answer.payload;
    });
  };
  const callbacks = new Map();
  let nextCallback = 1;
  const callback = (fn) => {
    if (typeof fn !== "function") throw new TypeError("callback expects a function");
    const id = nextCallback++;
    callbacks.set(id, fn);
    return id;
  };
  const uncallback = (id) => { callbacks.delete(id); };
  const deliver = (id, value) => {
    const fn = callbacks.get(id);
    if (fn) fn(value);
  };
  Object.defineProperty(window, "kavelo", {
    value: Object.freeze({ invoke, callback, uncallback }), writable: false, configurable: false
  });
  Object.defineProperty(window, "__kaveloDeliver", { value: deliver, writable: false, configurable: false });
})();)JS";

}  // namespace kavelo::shell
