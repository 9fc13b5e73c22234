// The script put into every document of a view before its own scripts run.
// The protocol reports no title changes, caret or cursor, so the page reports
// them itself through bindings (Runtime.addBinding), each only when it
// changes:
//   __larkspanTitle(title)           every change of document.title
//   __larkspanCaret("x,y,w,h")       the focused field's box, as a caret area
//   __larkspanCursor(css cursor)     the cursor over the element under the mouse
//   __larkspanNavigate(url)          the document goes to a scheme no tab shows
// A navigation to a scheme no browser tab can show (magnet:, or larkspan:,
// which carries the page's messages to the program) must never reach the
// browser: a full browser hands it to the desktop and leaves the tab without
// input. Links to such schemes are refused; the document's own navigations
// to them are stopped and reported through __larkspanNavigate instead, which
// only the top document's main world is listened to for (view_events.cpp).
#pragma once

namespace cdp {

inline constexpr char kTitleBinding[] = "__larkspanTitle";
inline constexpr char kCaretBinding[] = "__larkspanCaret";
inline constexpr char kCursorBinding[] = "__larkspanCursor";
inline constexpr char kNavigateBinding[] = "__larkspanNavigate";

inline constexpr char kPageScript[] = R"JS((function () {
  if (window.__larkspanWatching) return;
  window.__larkspanWatching = true;
  var title = null, caret = '', cursor = '';
  function reportTitle() {
    var now = document.title;
    if (now !== title) { title = now; __larkspanTitle(now); }
  }
  function reportCaret() {
    var field = document.activeElement;
    if (!field || field === document.body || !field.getBoundingClientRect) return;
    var box = field.getBoundingClientRect();
    var selection = window.getSelection();
    if (field.isContentEditable && selection && selection.rangeCount) {
      var boxes = selection.getRangeAt(0).getClientRects();
      if (boxes.length) box = boxes[0];
    }
    var now = Math.round(box.left) + ',' + Math.round(box.top) + ',' +
      Math.max(1, Math.round(box.width)) + ',' + Math.max(1, Math.round(box.height));
    if (now !== caret) { caret = now; __larkspanCaret(now); }
  }
  function reportCursor(event) {
    var target = event.target, now = 'default';
    if (target && target.nodeType === 1) {
      now = getComputedStyle(target).cursor;
      if (now === 'auto')
        now = target.isContentEditable || /^(INPUT|TEXTAREA)$/.test(target.tagName) ? 'text' : 'default';
    }
    if (now !== cursor) { cursor = now; __larkspanCursor(now); }
  }
  function watchTitle() {
    reportTitle();
    new MutationObserver(reportTitle).observe(document.head || document.documentElement,
      { subtree: true, childList: true, characterData: true });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watchTitle);
  else watchTitle();
  document.addEventListener('focusin', reportCaret, true);
  document.addEventListener('selectionchange', reportCaret, true);
  document.addEventListener('mousemove', reportCursor, true);
  document.addEventListener('click', function (event) {
    var link = event.target && event.target.closest && event.target.closest('a[href]');
    if (link && !/^(https?|file|about|data|blob|javascript):$/.test(link.protocol)) event.preventDefault();
  }, true);
  if (window.navigation) navigation.addEventListener('navigate', function (event) {
    var url = event.destination.url;
    if (/^(https?|file|about|data|blob|javascript|ftp|filesystem):/i.test(url) || !event.cancelable) return;
    event.preventDefault();
    if (window === window.top) __larkspanNavigate(url);
  });
})();)JS";

}  // namespace cdp
