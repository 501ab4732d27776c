#!/bin/sh
# Installs those of the named Debian packages that are missing; installed
# ones are skipped, so it can be run again.  Waits for the package lock
# while another apt or dpkg holds it.  Used by setup.sh and by the fuzz
# script.
#
#   scripts/install_packages.sh PACKAGE...
set -eu

missing=""
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing" >&2
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg (an unattended upgrade, another set-up) may hold the
# package lock: apt waits for it, up to TOBI482_APT_LOCK_SECONDS (600),
# instead of failing at once.
lock_seconds="${TOBI482_APT_LOCK_SECONDS:-600}"
echo "(waiting up to ${lock_seconds}s for the package lock while another apt or dpkg holds it)" >&2
$sudo apt-get -o DPkg::Lock::Timeout="$lock_seconds" update -q >&2
# shellcheck disable=SC2086
$sudo apt-get -o DPkg::Lock::Timeout="$lock_seconds" install -y -q --no-install-recommends $missing >&2
