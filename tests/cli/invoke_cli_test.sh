#!/bin/bash
# kavelo-invoke: answers on stdout, exit codes, rejections as JSON strings.
set -euo pipefail
KAVELO_INVOKE=$1
source "$(dirname "$0")/assert.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data

invoke get_app_info
expect_eq "get_app_info answer" '{"name":"Kavelo","version":"2.1.6"}' "$out"
expect_eq "get_app_info exit code" 0 "$code"

invoke get_app_info '{"ignored":true}'
expect_eq "unknown keys are ignored" '{"name":"Kavelo","version":"2.1.6"}' "$out"

invoke Get_App_Info
expect_eq "wrong case is not a command" '"Unbekannter Befehl `Get_App_Info`."' "$out"
expect_eq "rejection exit code" 1 "$code"

invoke get_app_info '[1]'
expect_eq "arguments must be an object" '"Die Argumente des Befehls `get_app_info` müssen ein JSON-Objekt sein."' "$out"
expect_eq "argument error exit code" 1 "$code"

invoke get_app_info '{'
expect_eq "malformed ARGS_JSON is a usage error" 2 "$code"
expect_contains "malformed ARGS_JSON is explained" "kein gültiges JSON" "$err"

invoke restart_app
expect_eq "restart_app answers null" null "$out"
expect_eq "restart_app exit code" 0 "$code"
expect_contains "restart is reported, not carried out" "Neustart angefordert" "$err"

finish
