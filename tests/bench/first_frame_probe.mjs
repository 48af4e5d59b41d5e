// The first game frame as src/webview/startup_probe.cpp reads it in the host: the loading
// overlay starts fading once the world is built and the loop has asked for its first frame;
// the frame after the next one is on screen. Added to a page before its scripts run; sets
// window.qwibFirstGameFrameMs (performance clock) and window.qwibFirstFrameShownAt, the start
// of that next frame: whatever the page starts from then on comes after the first frame.
export function firstFrameProbe() {
  let seen = false;
  const observer = new MutationObserver(() => {
    const screen = document.getElementById('loading-screen');
    if (seen || !screen || !screen.classList.contains('fade-out')) return;
    seen = true;
    observer.disconnect();
    requestAnimationFrame(() => requestAnimationFrame((shownAt) => {
      window.qwibFirstFrameShownAt = shownAt;
      window.qwibFirstGameFrameMs = performance.now();
    }));
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
