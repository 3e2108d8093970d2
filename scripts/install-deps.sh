#!/usr/bin/env bash
# Makes sure what the named purposes need is on the machine (run, test; see
# scripts/deps.list).  Quiet when nothing is missing.  As root it installs
# what is missing with apt-get; otherwise it names the packages in one line
# and exits with 2.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
want=" ${*:-run} "

present() {  # how, what
  case "$1" in
    command) command -v "$2" >/dev/null 2>&1 ;;
    file) compgen -G "$2" >/dev/null ;;
    *) return 1 ;;
  esac
}

missing=()
while read -r purpose package how what; do
  case "$purpose" in ''|\#*) continue ;; esac
  [[ "$want" == *" $purpose "* ]] || continue
  present "$how" "$what" || missing+=("$package")
done < "$here/deps.list"

[ ${#missing[@]} -eq 0 ] && exit 0

# Debian names clang's runtime after its version: the one that goes with the
# installed clang, or with Debian's default clang (14 on bookworm).
pkgs=()
for p in "${missing[@]}"; do
  if [ "$p" = libclang-rt-dev ]; then
    v=$(clang++ --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
    pkgs+=("libclang-rt-${v:-14}-dev")
  else
    pkgs+=("$p")
  fi
done

if [ "$(id -u)" -ne 0 ]; then
  echo "missing Debian packages: ${pkgs[*]} (install them with: sudo apt-get install ${pkgs[*]})" >&2
  exit 2
fi
echo "installing ${pkgs[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y -qq "${pkgs[@]}" >/dev/null 2>&1; then
  apt-get update -qq >/dev/null 2>&1
  apt-get install -y -qq "${pkgs[@]}" >/dev/null || exit 2
fi
exit 0
