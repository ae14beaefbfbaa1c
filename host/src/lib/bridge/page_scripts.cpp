/*
 * Holds the JavaScript injected into the page. The bridge script defines window.__TOBARO__ with an
 * invoke function that posts {command, args} to the tobaro WebKit message handler. The other
 * scripts each add a frozen namespace of wrappers to that object, and each stops when __TOBARO__
 * is absent, so the bridge script must run first. Both sets are built once as function-local
 * statics and returned by reference.
 */
#include "lib/bridge/page_scripts.h"

namespace tobaro {

// Does nothing in a page without the tobaro handler or when __TOBARO__ already exists. It defines
// the object as non-writable and non-configurable, so page code cannot replace invoke. invoke
// relies on postMessage returning a promise and turns any rejection or synchronous throw into a
// rejected Error; args defaults to an empty object.
const std::string& bridge_script() {
  static const std::string script = R"JS((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.tobaro;
  if (!channel || window.__TOBARO__) return;
  function asError(reason) {
    if (reason instanceof Error) return reason;
    return new Error(typeof reason === "string" ? reason : String(reason && reason.message || reason));
  }
  function invoke(command, args) {
    var message = { command: String(command), args: args === undefined ? {} : args };
    try {
      return channel.postMessage(message).catch(function (reason) { throw asError(reason); });
    } catch (e) {
      return Promise.reject(asError(e));
    }
  }
  Object.defineProperty(window, "__TOBARO__", {
    value: { invoke: invoke }, writable: false, configurable: false, enumerable: false
  });
})();
)JS";
  return script;
}

const std::vector<std::string>& global_api_scripts() {
  // Some page names differ from the command names: relaunch sends process.restart, isMaximized
  // sends window.is_maximized, and downloadAndInstall sends updater.download_and_install. Window
  // calls default label to "main" and exit defaults code to 0. The webview, event, path, menu,
  // image and tray namespaces are attached as empty frozen objects.
  static const std::vector<std::string> scripts = {
      R"JS((function () {
  "use strict";
  var api = window.__TOBARO__;
  if (!api) return;
  function attach(name, value) {
    Object.defineProperty(api, name, { value: Object.freeze(value), enumerable: true });
  }
  function onWindow(command) {
    return function (label) { return api.invoke(command, { label: label === undefined ? "main" : label }); };
  }
  attach("window", {
    minimize: onWindow("window.minimize"),
    maximize: onWindow("window.maximize"),
    unmaximize: onWindow("window.unmaximize"),
    isMaximized: onWindow("window.is_maximized"),
    close: onWindow("window.close")
  });
  attach("app", {
    getName: function () { return api.invoke("app.name"); },
    getVersion: function () { return api.invoke("app.version"); }
  });
  ["webview", "event", "path", "menu", "image", "tray"].forEach(function (name) { attach(name, {}); });
})();
)JS",
      R"JS((function () {
  "use strict";
  var api = window.__TOBARO__;
  if (!api) return;
  function write(level) {
    return function (message) { return api.invoke("log.log", { level: level, message: String(message) }); };
  }
  Object.defineProperty(api, "log", {
    value: Object.freeze({ error: write("error"), warn: write("warn"), info: write("info"), debug: write("debug") }),
    enumerable: true
  });
})();
)JS",
      R"JS((function () {
  "use strict";
  var api = window.__TOBARO__;
  if (!api) return;
  Object.defineProperty(api, "process", {
    value: Object.freeze({
      exit: function (code) { return api.invoke("process.exit", { code: code === undefined ? 0 : code }); },
      relaunch: function () { return api.invoke("process.restart"); }
    }),
    enumerable: true
  });
})();
)JS",
      R"JS((function () {
  "use strict";
  var api = window.__TOBARO__;
  if (!api) return;
  Object.defineProperty(api, "updater", {
    value: Object.freeze({
      check: function () { return api.invoke("updater.check"); },
      download: function (rid) { return api.invoke("updater.download", { rid: rid }); },
      install: function (rid) { return api.invoke("updater.install", { rid: rid }); },
      downloadAndInstall: function (rid) { return api.invoke("updater.download_and_install", { rid: rid }); }
    }),
    enumerable: true
  });
})();
)JS",
  };
  return scripts;
}

}  // namespace tobaro
