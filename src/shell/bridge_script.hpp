#pragma once

namespace kavelo::shell {

// Injected at document start into the program's own page (top frame only):
// window.kavelo.invoke(name, args) -> Promise resolving with the answer's
// JSON value or rejecting with the answer's text.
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
  Object.defineProperty(window, "kavelo", { value: Object.freeze({ invoke }), writable: false, configurable: false });
})();)JS";

}  // namespace kavelo::shell
