// The main window stays on the app's own pages: a frame, a popup and the page
// itself all try to go to a real server, and the host refuses each.
"use strict";

var base = "http://127.0.0.1:" + new URLSearchParams(location.search).get("port");
var frame = document.createElement("iframe");
frame.src = base + "/framed";
document.body.appendChild(frame);
report("tried", { opened: window.open(base + "/popup", "_blank") !== null });
location.href = base + "/away";
