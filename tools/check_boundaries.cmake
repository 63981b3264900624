# Checks the boundaries between the engine layer and the game, with nothing but CMake:
#   cmake -DRULE=platform -DSOURCE_DIR=<checkout> -P tools/check_boundaries.cmake
#   cmake -DRULE=layers -DSOURCE_DIR=<checkout> -P tools/check_boundaries.cmake
# CTest runs both (tests/CMakeLists.txt). Each prints every breach, one a line, and fails.
#
# RULE=platform: src/platform is our engine. It includes no game folder, names none of the game's
#   layers or tags (the game registers those: game/GameLayers.cpp), and its folders depend
#   on each other without a cycle (by their `#include "platform/<folder>/..."` lines).
# RULE=layers: the game from the bottom up.
#   - src/game, the shared vocabulary, includes the engine and itself only.
#   - a feature folder (economy, war, rivals, vehicles, presentation, rewards, shell, tutorial)
#     includes the engine, the vocabulary, itself, and only the peers that `feature_peers` names.
#   - src/world, the composition root, is included by nothing but itself, src/main.cpp, the
#     commands on top of the game (src/autopilot) and the tests.

cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(breaches "")
macro(breach text)
  list(APPEND breaches "${text}")
endmacro()

# The lines of a file that are not comments. Quotes and semicolons are made harmless for lists.
function(code_lines file out)
  file(STRINGS "${file}" lines ENCODING UTF-8)
  set(kept "")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "^[ \t]*\\*" OR code MATCHES "^[ \t]*/\\*")
      continue()
    endif()
    list(APPEND kept "${n}:${code}")
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# Sets n (the line number) and code (the line) from an entry of code_lines.
function(split_entry entry)
  string(REGEX REPLACE "^([0-9]+):.*" "\\1" number "${entry}")
  string(REGEX REPLACE "^[0-9]+:" "" line "${entry}")
  set(n "${number}" PARENT_SCOPE)
  set(code "${line}" PARENT_SCOPE)
endfunction()

# The headers and sources under src/<folder>, sorted, relative to the checkout.
function(source_files out folder)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
  list(SORT files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

if(RULE STREQUAL "platform")
  set(game_folders game world economy war rivals vehicles presentation rewards shell tutorial autopilot)
  list(JOIN game_folders "|" game_alt)
  # The game's layer names and its player's tag, as strings or as layer constants.
  set(game_words
      "\"Player\""
      "\"(Character|Competitors|Logger|Boss|Water)\""
      "\"Island [0-9 ]"
      "Layers::(Character|Competitors|Logger|Boss|Water|IslandBase)"
      "GameLayers"
      "IslandLayer")

  source_files(files platform)
  set(folders "")
  set(edges "")
  foreach(rel IN LISTS files)
    string(REGEX REPLACE "^src/platform/([^/]+)/.*" "\\1" from "${rel}")
    list(APPEND folders "${from}")
    code_lines("${SOURCE_DIR}/${rel}" lines)
    foreach(entry IN LISTS lines)
      split_entry("${entry}")
      if(code MATCHES "#[ \t]*include[ \t]*\"(${game_alt})/")
        breach("${rel}:${n}: the engine includes game code: ${code}")
      endif()
      if(code MATCHES "#[ \t]*include[ \t]*\"platform/([^/\"]+)/")
        set(to "${CMAKE_MATCH_1}")
        if(NOT to STREQUAL from)
          list(APPEND edges "${from}>${to}")
        endif()
        continue()
      endif()
      foreach(word IN LISTS game_words)
        if(code MATCHES "${word}")
          breach("${rel}:${n}: the engine names a game layer or tag (${CMAKE_MATCH_0}), which the game registers")
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(REMOVE_DUPLICATES edges)

  # Peel off folders that include no folder left, and folders no folder left includes; what
  # remains sits on a cycle (or between two).
  set(left ${folders})
  set(peeled TRUE)
  while(peeled)
    set(peeled FALSE)
    foreach(f IN LISTS left)
      set(out FALSE)
      set(in FALSE)
      foreach(e IN LISTS edges)
        string(REPLACE ">" ";" pair "${e}")
        list(GET pair 0 a)
        list(GET pair 1 b)
        list(FIND left "${a}" ia)
        list(FIND left "${b}" ib)
        if(ia GREATER -1 AND ib GREATER -1)
          if(a STREQUAL f)
            set(out TRUE)
          endif()
          if(b STREQUAL f)
            set(in TRUE)
          endif()
        endif()
      endforeach()
      if(NOT out OR NOT in)
        list(REMOVE_ITEM left "${f}")
        set(peeled TRUE)
      endif()
    endforeach()
  endwhile()
  if(left)
    foreach(e IN LISTS edges)
      string(REPLACE ">" ";" pair "${e}")
      list(GET pair 0 a)
      list(GET pair 1 b)
      list(FIND left "${a}" ia)
      list(FIND left "${b}" ib)
      if(ia GREATER -1 AND ib GREATER -1)
        breach("src/platform: folder ${a} includes ${b}, and both sit on an include cycle")
      endif()
    endforeach()
  endif()
elseif(RULE STREQUAL "layers")
  set(features economy war rivals vehicles presentation rewards shell tutorial)
  # The one list of features that may include a peer, as "from>to". The tutorial teaches the
  # economy and the war by their own objects and draws its panels with the presentation's; a
  # rival fights the war's soldiers.
  set(feature_peers
      "tutorial>economy" "tutorial>war" "tutorial>presentation" "tutorial>shell"
      "rivals>war")
  set(game_folders game world autopilot ${features})
  list(JOIN game_folders "|" game_alt)

  source_files(files game)
  foreach(rel IN LISTS files)
    code_lines("${SOURCE_DIR}/${rel}" lines)
    foreach(entry IN LISTS lines)
      split_entry("${entry}")
      if(code MATCHES "#[ \t]*include[ \t]*\"(${game_alt})/" AND NOT CMAKE_MATCH_1 STREQUAL "game")
        breach("${rel}:${n}: the vocabulary includes ${CMAKE_MATCH_1}/, which sits above it: ${code}")
      endif()
    endforeach()
  endforeach()

  foreach(folder IN LISTS features)
    source_files(files ${folder})
    foreach(rel IN LISTS files)
      code_lines("${SOURCE_DIR}/${rel}" lines)
      foreach(entry IN LISTS lines)
        split_entry("${entry}")
        if(NOT code MATCHES "#[ \t]*include[ \t]*\"(${game_alt})/")
          continue()
        endif()
        set(to "${CMAKE_MATCH_1}")
        if(to STREQUAL "game" OR to STREQUAL folder)
          continue()
        endif()
        if(to STREQUAL "world" OR to STREQUAL "autopilot")
          breach("${rel}:${n}: a feature includes ${to}/, which sits on top of the features: ${code}")
        else()
          list(FIND feature_peers "${folder}>${to}" allowed)
          if(allowed EQUAL -1)
            breach("${rel}:${n}: ${folder} includes its peer ${to}, which feature_peers does not name: ${code}")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()

else()
  message(FATAL_ERROR "check_boundaries: RULE must be platform or layers (got '${RULE}')")
endif()

if(breaches)
  list(LENGTH breaches count)
  foreach(b IN LISTS breaches)
    message(NOTICE "${b}")
  endforeach()
  message(FATAL_ERROR "check_boundaries (${RULE}): ${count} breach(es)")
endif()
