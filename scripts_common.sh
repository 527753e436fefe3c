# Shared by test.sh, demo.sh, bench.sh and fuzz.sh: installs what the build
# needs when it is missing, and configures and builds one build folder.

tarvek_packages="cmake g++ ninja-build pkg-config libgtest-dev libbenchmark-dev libpugixml-dev libre2-dev libfast-float-dev libabsl-dev nlohmann-json3-dev chromium-headless-shell python3 strace parallel python3-yaml python3-kubernetes"

# What package.sh needs besides: the man-page tool and dpkg-shlibdeps
# (dpkg-dev, with file); packaging/check-package.sh adds its checkers.
tarvek_package_packages="scdoc dpkg-dev file"

tarvek_install() {
  local missing=""
  for p in $tarvek_packages "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "installing:$missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
}

# tarvek_build DIR [cmake options...]
tarvek_build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}
