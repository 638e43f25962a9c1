#!/usr/bin/env bash
# tools/check-layers on a tiny source tree per case: one file with one include, and whether the
# checker must refuse it, naming the file, the line and the rule.
# Usage: check_layers_test.sh PATH/TO/tools/check-layers
set -uo pipefail
checker=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# file | include line | ok or the words the refusal must contain
cases=(
  'game/level/A.cpp|#include <btBulletDynamicsCommon.h>|is Bullet: game/ may not use it'
  'game/level/A.cpp|  #  include <sqlite3.h>|is SQLite: game/'
  'game/menus/A.cpp|#include <SDL2/SDL.h>|is SDL: game/'
  'game/menus/A.cpp|#include <epoxy/gl.h>|is OpenGL: game/'
  'game/level/A.cpp|#include <nlohmann/json.hpp>|is nlohmann-json: game/'
  'game/level/A.cpp|#include <yaml-cpp/yaml.h>|no library the project knows'
  'game/level/A.cpp|#include <vector>|ok'
  'game/level/A.cpp|#include <glm/glm.hpp>|ok'
  'game/menus/A.cpp|#include "engine/core/Engine.h"|narrow services'
  'game/menus/A.cpp|#include "engine/core/Objects.h"|ok'
  'game/vehicle/A.cpp|#include "engine/physics/Physics.h"|PhysicsQueries.h'
  'game/vehicle/A.cpp|#include "engine/physics/PhysicsQueries.h"|ok'
  'game/vehicle/A.cpp|#include "engine/render/window/MeshCache.h"|must also run headless'
  'game/vehicle/A.cpp|#include "app/GameRun.h"|game/ may not include app/'
  'game/vehicle/A.cpp|#include "Helper.h"|path from the source root'
  'game/vehicle/A.cpp|#include "components/vehicle/VehicleController.h"|ok'
  'components/ads/A.h|#include "engine/core/Engine.h"|a component'"'"'s header'
  'components/ads/A.cpp|#include "engine/core/Engine.h"|ok'
  'components/ads/A.cpp|#include "game/level/checkp.h"|components/ may not include game/'
  'components/store/A.cpp|#include <btBulletDynamicsCommon.h>|is Bullet: components/'
  'components/store/A.cpp|#include <sqlite3.h>|is SQLite: components/'
  'engine/core/A.cpp|#include "components/ads/AdMediation.h"|engine/ may not include components/'
  'engine/core/A.cpp|#include <sqlite3.h>|is SQLite: engine/'
  'engine/core/A.cpp|#include <epoxy/gl.h>|is OpenGL: engine/'
  'engine/core/A.cpp|#include "engine/physics/PhysicsBody.h"|private to engine/physics/'
  'engine/core/Engine.cpp|#include "engine/physics/Physics.h"|ok'
  'engine/core/A.cpp|#include "engine/physics/Physics.h"|physics world is for engine/physics/'
  'engine/core/A.cpp|#include "engine/physics/PhysicsComponents.h"|ok'
  'components/vehicle/A.cpp|#include "engine/physics/Physics.h"|ok'
  'components/ads/A.cpp|#include "engine/physics/Physics.h"|physics world is for engine/physics/'
  'engine/prefs/A.cpp|#include <sqlite3.h>|ok'
  'engine/physics/A.cpp|#include <btBulletDynamicsCommon.h>|ok'
  'engine/render/window/A.cpp|#include <epoxy/gl.h>|ok'
  'app/A.cpp|#include "engine/platform/window/WindowPresenter.h"|ok'
  'app/A.cpp|#include <btBulletDynamicsCommon.h>|is Bullet: app/'
  'tests/engine/A.cpp|#include "game/level/checkp.h"|tests/ may not include game/'
  'tests/game/A.cpp|#include "engine/render/window/MeshCache.h"|must also run headless'
)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r file include expect <<<"$c"
  n=$((n + 1))
  root="$scratch/$n"
  mkdir -p "$root/$(dirname "$file")"
  printf '// case %d\n%s\n' "$n" "$include" >"$root/$file"
  out=$(bash "$checker" "$root" 2>&1)
  status=$?
  if [[ $expect == ok ]]; then
    if [[ $status != 0 ]]; then
      echo "FAIL: $file with '$include' should pass; the checker said: $out"
      failures=$((failures + 1))
    fi
  elif [[ $status == 0 ]]; then
    echo "FAIL: $file with '$include' passed; expected a refusal with '$expect'"
    failures=$((failures + 1))
  elif [[ $out != "$file:2: "*"$expect"* ]]; then
    echo "FAIL: $file with '$include': expected '$file:2: ...$expect...', got: $out"
    failures=$((failures + 1))
  fi
done

if [[ $failures != 0 ]]; then
  echo "$failures of ${#cases[@]} cases failed"
  exit 1
fi
echo "all ${#cases[@]} cases as expected"
