// The main window stays on the app's own pages: leaving them is refused.
"use strict";

var frame = document.createElement("iframe");
frame.src = "http://127.0.0.1:9/framed";
document.body.appendChild(frame);
location.href = "http://127.0.0.1:9/away";
setTimeout(function () {
  report("stayed", { href: location.href, opened: window.open("http://127.0.0.1:9/popup") !== null });
}, 1500);
