#!/usr/bin/env bash
# Runs wine_run (the argument) over a stand-in for wine that fails to start a given number
# of times, then ends as asked, and checks what wine_run reports: its status, its output
# and how many times it started the program.
set -u
wine_run=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvarn-wine-run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
start_failure='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'
cat >"$work/wine" <<STANDIN
#!/usr/bin/env bash
starts=\$(( \$(cat "$work/starts" 2>/dev/null || echo 0) + 1 ))
echo "\$starts" >"$work/starts"
if [ "\$starts" -le "\$FAILED_STARTS" ]; then
  echo '$start_failure' >&2
  exit 1
fi
printf '%s' "\$OUTPUT"
echo "WINEDEBUG=\$WINEDEBUG"
exit "\$STATUS"
STANDIN
chmod +x "$work/wine"
# A Windows program begins with "MZ"; the stand-in for wine never reads the rest.
printf 'MZ\x90\x00' >"$work/program.exe"
printf '#!/bin/sh\nexit 5\n' >"$work/script.py"

failures=0
# failed starts, program status, program output | expected status, starts, output line
# [, the program]
check() {
  local failed_starts=$1 status=$2 output=$3 want_status=$4 want_starts=$5 want_line=$6
  local program=${7:-$work/program.exe}
  rm -f "$work/starts"
  local got got_status=0
  got=$(FAILED_STARTS=$failed_starts STATUS=$status OUTPUT=$output WINEDEBUG=-all \
    "$wine_run" "$work/wine" "$program" 2>&1) || got_status=$?
  local got_starts
  got_starts=$(cat "$work/starts" 2>/dev/null || echo 0)
  if [ "$got_status" != "$want_status" ] || [ "$got_starts" != "$want_starts" ] ||
    ! grep -qxF -- "$want_line" <<<"$got"; then
    echo "FAILED: $failed_starts failed start(s), then status $status with output" \
      "'$output': got status $got_status after $got_starts start(s) and output '$got';" \
      "wanted status $want_status after $want_starts start(s) and the line '$want_line'"
    failures=$((failures + 1))
  fi
}

check 0 0 $'passed\n' 0 1 passed
check 0 3 $'failed\n' 3 1 failed
check 1 0 $'passed\n' 0 2 passed
check 2 5 $'failed\n' 5 3 failed
# Three failed starts in a row are reported as they are, not hidden.
check 3 0 $'passed\n' 1 3 "$start_failure"
# The program's own status 1 is never taken for a failed start, even with wine's message.
check 0 1 "$start_failure"$'\nmore\n' 1 1 more
check 0 1 '' 1 1 "WINEDEBUG=-all,err+virtual"
# A Unix program is never given to wine, which would start it detached and report 0.
check 0 0 $'passed\n' 125 0 \
  "wine_run: $work/script.py is not a Windows program; register it to run directly, not under wine" \
  "$work/script.py"
check 0 0 $'passed\n' 125 0 \
  "wine_run: $work/none.exe is not a Windows program; register it to run directly, not under wine" \
  "$work/none.exe"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "wine_run: every case passed"
