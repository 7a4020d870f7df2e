#!/usr/bin/env bash
# The introduction's helper on a desktop of its own (run through with-desktop.sh):
#   intro-session.sh <kelvara-intro> <page folder> <shots folder> <case> [<desktop_tool>]
# Cases: pages (each real page comes up, says "ready" and ends shown on Return, a picture of
# each), silent (a page that never answers ends not shown), noise (numbers, objects, huge and
# near-miss strings are no "ready"), away (a page that leaves its address is not listened to),
# escape (a page that hangs after "ready" still ends on Escape, shown), wrap (Korean lines break
# only between words), fade (the end fades out over 0.6 s: the window's opacity steps down with a
# compositor; without one the page fades into the desktop on screen).
set -uo pipefail
helper=$1 pages=$2 shots=$3 case=$4 desktop_tool=${5:-}

[ -x "$helper" ] || { echo "skipped: kelvara-intro is not built (no Qt WebEngine)" >&2; exit 77; }
# Chromium refuses to run its sandbox as root; only the test turns it off.
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() { echo "FAIL: $*" >&2; failed=1; }

# Starts the helper on a page; sets pid and out.
run() {
    out="$work/out.$RANDOM"
    : >"$out"
    started=$(date +%s%N)
    "$helper" "$@" >"$out" 2>"$work/err" &
    pid=$!
}
# Waits for "ready" (true) or the helper's end (false), at most 60 s.
await_ready() {
    for _ in $(seq 1200); do
        grep -qx ready "$out" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}
# Waits for the helper to end, at most 60 s; sets code.
await_end() {
    for _ in $(seq 1200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "the helper did not end"; }
    wait "$pid"
    code=$?
}
# The overlay has the keyboard once its window is active.
await_focus() {
    for _ in $(seq 400); do
        xdotool getactivewindow getwindowname 2>/dev/null | grep -q Kelvara && return 0
        sleep 0.05
    done
}
fixture() { # name body
    printf '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>%s</body></html>\n' "$2" >"$work/$1.html"
}
post() { echo "window.webkit.messageHandlers.intro.postMessage($1);"; }

case $case in
pages)
    mkdir -p "$shots"
    for lang in ko en ja; do
        version=()
        [ "$lang" = ko ] && version=(2.3.1)
        run "$pages/intro-$lang.html" "${version[@]}"
        if await_ready; then
            echo "$lang: ready $(( ($(date +%s%N) - started) / 1000000 )) ms after start"
            await_focus
            sleep 0.6 # the fade-in, for the picture only
            import -window root "$shots/intro-$lang.png" 2>/dev/null
            xdotool key Return
        else
            fail "$lang: no ready"; cat "$work/err" >&2
        fi
        await_end
        [ "$code" = 0 ] || fail "$lang: the page's own button ended with $code, not shown"
    done
    ;;
silent)
    fixture silent '<p>nothing to say</p>'
    run "$work/silent.html"
    await_end
    [ "$code" = 1 ] || fail "a page that never answers ended with $code"
    grep -q ready "$out" && fail "a silent page was taken as ready"
    ;;
noise)
    fixture noise "<script>
$(post 42) $(post '{body: \"ready\"}') $(post '[\"ready\"]') $(post 'true') $(post 'null')
$(post '\"Ready\"') $(post '\"ready \"') $(post '\"reveal!\"') $(post '\"x\".repeat(4 * 1024 * 1024)')
</script>"
    run "$work/noise.html"
    await_end
    [ "$code" = 1 ] || fail "a page that posts no exact string ended with $code"
    grep -q ready "$out" && fail "a message that is not the exact text was taken as ready"
    ;;
away)
    # The page asks to leave for a page of its own folder that would say "ready" and "reveal".
    fixture other "<script>$(post '"ready"') $(post '"reveal"')</script>"
    fixture away "<script>location.href = 'other.html';</script>"
    run "$work/away.html"
    await_end
    [ "$code" = 1 ] || fail "a page that navigated away was listened to (exit $code)"
    ;;
escape)
    fixture stuck "<script>$(post '"ready"')</script><p>no button</p>"
    run "$work/stuck.html" "1.0; rm -rf x"
    if await_ready; then
        await_focus
        xdotool key Escape
    else
        fail "no ready"; cat "$work/err" >&2
    fi
    await_end
    [ "$code" = 0 ] || fail "Escape after ready ended with $code"
    ;;
wrap)
    # Korean wraps between words: the real page and its style, laid out at many widths by a script
    # of the test's own that says "ready" only when no line breaks inside a word.
    cp "$pages/intro.css" "$work/"
    sed 's#<script src="intro.js"></script>#<script src="wrap-check.js"></script>#' \
        "$pages/intro-ko.html" >"$work/intro-ko.html"
    grep -q wrap-check.js "$work/intro-ko.html" || { echo "FAIL: the Korean page has changed its script" >&2; exit 1; }
    cat >"$work/wrap-check.js" <<'JS'
(function () {
  function post(text) { window.webkit.messageHandlers.intro.postMessage(text); }
  // Where a line starts inside a word, at some width of the card; null when nowhere.
  function brokenWord() {
    var card = document.querySelector(".card");
    for (var width = 300; width <= 560; width += 10) {
      card.style.width = width + "px";
      var walker = document.createTreeWalker(card, NodeFilter.SHOW_TEXT);
      for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        var text = node.data, lastTop = null;
        for (var i = 0; i < text.length; i++) {
          if (/\s/.test(text[i])) continue;
          var range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          var box = range.getBoundingClientRect();
          if (box.height === 0) continue;
          if (lastTop !== null && box.top > lastTop + box.height / 2 && !/\s/.test(text[i - 1]))
            return width + ": " + text.slice(Math.max(0, i - 4), i + 4);
          lastTop = box.top;
        }
      }
    }
    return null;
  }
  function check() {
    var broken = brokenWord();
    post(broken === null ? "ready" : "broken " + broken);
  }
  if (document.fonts) document.fonts.ready.then(check);
  else addEventListener("load", check);
})();
JS
    run "$work/intro-ko.html"
    if await_ready; then
        await_focus
        xdotool key Escape
        await_end
    else
        fail "the Korean introduction breaks a word across lines"
        await_end
    fi
    ;;
fade)
    fixture stuck "<script>$(post '"ready"')</script><p>no button</p>"
    run "$work/stuck.html"
    await_ready || { fail "no ready"; cat "$work/err" >&2; }
    await_focus
    sleep 0.6 # past the fade-in
    win=$(xdotool search --onlyvisible --name '^Kelvara$' | head -n 1)
    if [ -n "${KELVARA_DESKTOP_COMPOSITED:-}" ]; then
        # The window's opacity steps down between shown and gone.
        look() { xprop -id "$win" _NET_WM_WINDOW_OPACITY 2>/dev/null | sed -n 's/.* = //p'; }
        xdotool key Escape
        between=0
        while kill -0 "$pid" 2>/dev/null; do
            value=$(look)
            [ -n "$value" ] && [ "$value" -gt 0 ] && [ "$value" -lt 4294967295 ] && between=$((between + 1))
        done
        [ "$between" -ge 2 ] || fail "the overlay's opacity did not step down (seen between $between times)"
    else
        # The middle of the screen passes from the light wash to the black desktop through grey.
        "$desktop_tool" await 10 640 400 '#7b7b7c' 80 &
        watcher=$!
        sleep 0.3 # the watcher's start
        xdotool key Escape
        wait "$watcher" || fail "the page did not fade into the desktop"
    fi
    await_end
    ;;
*) echo "unknown case $case" >&2; exit 2 ;;
esac
exit $failed
