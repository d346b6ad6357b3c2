#!/usr/bin/env bash
# new-user-docs-test.sh SOURCE_DIR: what the README and the docs tell a new user, held against the
# tree. A screen the client builds and registers in its screen set is not called missing; the
# README says how to log out (the user list's close box) and how the room list's chat scopes work,
# naming the scope tabs by the captions the content generator draws on them. Exits 1 when any
# check fails.
set -uo pipefail
src="$1"
readme="$src/README.md"
# The README as one line, so a phrase may run across its line breaks.
flat="$(tr '\n' ' ' <"$readme" | tr -s ' ')"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# The item list screen is built and has its row in the client's screen set: no document may say
# it is not there.
if grep -q 'EUIRow::ItemListDlg, UI::HeapRow' "$src/game/client/ClientUIRows.cpp"; then
    if grep -rniE 'item list screen (is|are) not there' "$readme" "$src/docs"; then
        fail "the docs call the item list screen missing, but the client builds it"
    fi
    printf '%s' "$flat" | grep -qiE 'item list screen .{0,120}no control of the client opens the screen' ||
        fail "the README does not say that nothing opens the item list screen"
fi

# Logging out: the user list's close box, and the question that comes first.
printf '%s' "$flat" | grep -qiE 'to log out, click the close box .{0,40}title bar of the user list' ||
    fail "the README does not say how to log out by the user list's close box"

# The chat scopes: the README's chat section names both scope tabs by their captions in the
# content, and the whisper.
captions="$(sed -n '/The chat scope tabs/,/};/p' "$src/tools/kvcontent/AtlasPictures.cpp" |
    grep -o '"[A-Z][A-Z ]*"' | tr -d '"' | sort -u)"
[ "$(printf '%s\n' "$captions" | grep -c .)" -eq 2 ] || fail "expected two scope tab captions, read: $captions"
chat="$(sed -n "/^### The room list's chat/,/^#/p" "$readme" | tr '\n' ' ' | tr -s ' ')"
[ -n "$chat" ] || fail "the README has no section on the room list's chat"
while IFS= read -r caption; do
    [ -n "$caption" ] || continue
    printf '%s' "$chat" | grep -q "$caption sends" || fail "the chat section does not say what $caption sends"
done <<<"$captions"
printf '%s' "$chat" | grep -q 'whispers to' || fail "the chat section does not tell how to whisper"

[ "$failed" -eq 0 ] && echo "the README and the docs tell a new user what is so"
exit "$failed"
