#!/usr/bin/env bash
# Fails when a co_await stands inside a condition or a compound expression.
set -u
hits=$(grep -rnE '(if|while)\s*\(.*co_await|co_await[^;]*(&&|\|\|)|!\s*co_await' "$1/main" --include='*.cpp' --include='*.h' | grep -v '^\s*//' || true)
hits=$(printf '%s\n' "$hits" | grep -vE '^\S+:\s*//' || true)
if [ -n "$hits" ]; then
    echo "co_await inside a condition (await into a named variable first):"
    echo "$hits"
    exit 1
fi
echo "no co_await inside conditions"
