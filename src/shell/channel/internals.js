// Runs in each page of a Tavrel window before any page script. It defines
// window.__TAVREL_INTERNALS__, the page's only way to the host, and only on
// pages of the application's own origin. The shell fills the @...@ fields.
(function () {
  'use strict';
  const ORIGIN = @ORIGIN@;
  const LABEL = @LABEL@;
  const KEY = @KEY@;
  if (window.location.origin !== ORIGIN || window.top !== window) return;

  // qwebchannel.js, kept private to this function.
  @QWEBCHANNEL@

  let hostPromise = null;
  // The channel is opened on first use, when the transport is surely present.
  function host() {
    if (!hostPromise) {
      hostPromise = new Promise(function (resolve, reject) {
        const transport = window.qt && window.qt.webChannelTransport;
        if (!transport) {
          reject('The host channel is not available');
          return;
        }
        new QWebChannel(transport, function (channel) {
          resolve(channel.objects.host);
        });
      });
    }
    return hostPromise;
  }

  function settle(reply) {
    if (reply && reply.ok === true) return reply.json === undefined ? null : JSON.parse(reply.json);
    throw reply && typeof reply.error === 'string' ? reply.error : 'The host gave no answer';
  }

  function invoke(command, args) {
    const text = JSON.stringify(args === undefined ? {} : args);
    return host().then(function (h) {
      return new Promise(function (resolve) {
        h.invoke(KEY, String(command), text, resolve);
      });
    }).then(settle);
  }

  function windowAction(action) {
    return host().then(function (h) {
      return new Promise(function (resolve) {
        h.window_action(KEY, action, resolve);
      });
    }).then(settle);
  }

  // event name -> set of callbacks; one channel subscription serves them all.
  const listeners = new Map();
  let subscription = null;
  function deliver(name, payloadJson) {
    const callbacks = listeners.get(name);
    if (!callbacks) return;
    let payload;
    try {
      payload = JSON.parse(payloadJson);
    } catch (error) {
      return;
    }
    Array.from(callbacks).forEach(function (callback) {
      try {
        callback(payload);
      } catch (error) {
        console.error(error);
      }
    });
  }
  function subscribe() {
    if (!subscription) {
      subscription = host().then(function (h) {
        h.host_event.connect(deliver);
      });
    }
    return subscription;
  }

  function listen(event, callback) {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const callbacks = listeners.get(name);
    // Each listen is its own subscription, even with the same callback.
    const entry = function (payload) {
      callback(payload);
    };
    callbacks.add(entry);
    return subscribe().then(function () {
      return function unlisten() {
        callbacks.delete(entry);
      };
    });
  }

  const internals = Object.freeze({
    label: LABEL,
    invoke: invoke,
    listen: listen,
    startDragging: function () { return windowAction('start_dragging'); },
    startResize: function () { return windowAction('start_resize'); },
    minimize: function () { return windowAction('minimize'); },
    toggleMaximize: function () { return windowAction('toggle_maximize'); },
    close: function () { return windowAction('close'); },
    isMaximized: function () { return windowAction('is_maximized'); },
  });
  Object.defineProperty(window, '__TAVREL_INTERNALS__', {
    value: internals,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
