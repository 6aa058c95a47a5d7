# SPDX-License-Identifier: MIT
# Sourced, not run. appstream_check FILE HOMEPAGE: appstreamcli's pedantic check of a
# software-centre description, read by what it remarks rather than by its wording or status.
# With a homepage it must remark nothing; without one, the only remark allowed is
# url-homepage-missing (AppStream 1.0 warns so, 0.16 does not). Pedantic hints (P:, such as
# the upper-case letter in the id, which is the desktop file's name) are shown, not counted,
# and so is AppStream 0.16's "unknown-tag developer": 0.16 does not know the <developer>
# element that 1.0 asks for. Prints the remarks and returns 1 on any other.
appstream_check() {
  local file="$1" homepage="$2" log status=0 remarks
  log="$(appstreamcli validate --pedantic --no-net "$file" 2>&1)" || status=$?
  # "W: io.github.tarvolo.Tarvolo:~: url-homepage-missing" -> "url-homepage-missing"
  remarks="$(sed -nE 's/^[EWI]: [^ ]+ (.*)$/\1/p' <<<"$log" | grep -vx 'unknown-tag developer' || true)"
  if [ -z "$homepage" ]; then
    remarks="$(grep -vx 'url-homepage-missing' <<<"$remarks" || true)"
  fi
  if [ -n "$remarks" ]; then
    echo "$log"
    echo "appstreamcli remarks on $(basename "$file"): $(paste -sd, - <<<"$remarks")"
    return 1
  fi
  # A failure without remarks is one of the tool's own (a file it could not read).
  if [ "$status" -ne 0 ] && ! grep -q 'url-homepage-missing' <<<"$log"; then
    echo "$log"
    echo "appstreamcli failed on $(basename "$file") (status $status)"
    return 1
  fi
}
