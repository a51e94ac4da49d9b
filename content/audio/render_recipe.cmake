# Renders one sound recipe into an OGG file:
#   cmake -DSOX=sox -DRECIPE=x.sox -DOUT=x.ogg -P render_recipe.cmake
#
# Recipe format, one piece per line ("#" starts a comment line, blank lines are skipped):
#   [mix] ARGUMENTS
# ARGUMENTS are sox effects applied to silence at 44.1 kHz mono, usually "synth LENGTH ..."
# followed by fades and gains ("synth 0.08 sine 880 fade 0 0.08 0.05 gain -8"). Pieces play
# one after another; a piece starting with "mix" is instead laid over the piece before it
# (both start together; the longer sets the length). A line may end in "\" to continue.
cmake_minimum_required(VERSION 3.25)
foreach(var SOX RECIPE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "render_recipe.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ ${RECIPE} text)
string(REPLACE "\\\n" " " text "${text}")
string(REPLACE ";" "\\;" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(work ${OUT}.parts)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
set(pieces)
set(n 0)
set(line_no 0)
foreach(line IN LISTS lines)
  math(EXPR line_no "${line_no} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  set(mix OFF)
  if(line MATCHES "^mix[ \t]+(.*)$")
    set(mix ON)
    set(line "${CMAKE_MATCH_1}")
  endif()
  separate_arguments(args UNIX_COMMAND "${line}")
  math(EXPR n "${n} + 1")
  set(piece ${work}/${n}.wav)
  execute_process(COMMAND ${SOX} -q -n -r 44100 -c 1 -b 16 ${piece} ${args}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${RECIPE}:${line_no}: sox refused the piece: ${err}")
  endif()
  if(mix)
    list(LENGTH pieces count)
    if(count EQUAL 0)
      message(FATAL_ERROR "${RECIPE}:${line_no}: \"mix\" needs a piece before it")
    endif()
    list(POP_BACK pieces under)
    set(mixed ${work}/${n}m.wav)
    execute_process(COMMAND ${SOX} -q -m ${under} ${piece} ${mixed}
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${RECIPE}:${line_no}: sox cannot mix: ${err}")
    endif()
    set(piece ${mixed})
  endif()
  list(APPEND pieces ${piece})
endforeach()
if(NOT pieces)
  message(FATAL_ERROR "${RECIPE}: no pieces")
endif()

# Written beside the target and renamed, so a failed run never leaves a half file.
set(tmp ${work}/out.ogg)
execute_process(COMMAND ${SOX} -q ${pieces} -C 4 ${tmp} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${RECIPE}: sox cannot write the clip: ${err}")
endif()
file(RENAME ${tmp} ${OUT})
file(REMOVE_RECURSE ${work})
