// Shared by the introduction pages: shows the new version after an update, says "ready" once the
// page is up and "reveal" when the user is done.
(function () {
  function post(text) {
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (handlers && handlers.intro) handlers.intro.postMessage(text);
  }
  function start() {
    var match = /^#update=([0-9.]+)$/.exec(window.location.hash);
    if (match) {
      document.body.classList.add("updated");
      var slot = document.getElementById("version");
      // Text only: the version never becomes markup.
      if (slot) slot.textContent = match[1];
    }
    var done = document.getElementById("start");
    done.addEventListener("click", function () { post("reveal"); });
    done.focus();
    post("ready");
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
