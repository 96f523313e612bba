# Reads resources/payload.csv, the one list of the installer's steps, and generates from it the
# step table of the run (payload_table.inc) and the installer's resource script.
#
# payload.csv: header "step,kind,string_id,text,bin_id,file", one row per step in execution order;
# kind is payload, folder or device_description; file is relative to resources/.

function(duravix_payload_table csv resources_dir out_dir)
  file(STRINGS "${csv}" lines ENCODING UTF-8)
  list(POP_FRONT lines header)
  if(NOT header STREQUAL "step,kind,string_id,text,bin_id,file")
    message(FATAL_ERROR "${csv}: unexpected header '${header}'")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${csv}")

  set(table "")
  set(strings "")
  set(bins "")
  set(files "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "\"")
      message(FATAL_ERROR "${csv}: quoted fields are not supported: ${line}")
    endif()
    # Keep backslashes as they are: texts hold Windows paths.
    string(REPLACE ";" "\\;" line "${line}")
    string(REPLACE "," ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 6)
      message(FATAL_ERROR "${csv}: expected 6 fields: ${line}")
    endif()
    list(GET fields 1 kind)
    list(GET fields 2 string_id)
    list(GET fields 3 text)
    list(GET fields 4 bin_id)
    list(GET fields 5 file)

    if(kind STREQUAL "payload")
      # Colour profiles are named relative to the installation folder (their texts start with the
      # Profiles folder); every other payload goes into the device folder.
      if(text MATCHES "^Profiles\\\\")
        set(step_kind kProfilePayload)
      else()
        set(step_kind kDevicePayload)
      endif()
    elseif(kind STREQUAL "folder")
      set(step_kind kFolder)
      set(bin_id 0)
    elseif(kind STREQUAL "device_description")
      set(step_kind kDeviceDescription)
    else()
      message(FATAL_ERROR "${csv}: unknown kind '${kind}'")
    endif()
    string(APPEND table "    {StepKind::${step_kind}, ${string_id}, ${bin_id}},\n")

    string(REPLACE "\\" "\\\\" rc_text "${text}")
    string(APPEND strings "  ${string_id} \"${rc_text}\"\n")
    if(NOT kind STREQUAL "folder")
      string(APPEND bins "${bin_id} BIN \"${resources_dir}/${file}\"\n")
      list(APPEND files "${resources_dir}/${file}")
    endif()
  endforeach()

  file(MAKE_DIRECTORY "${out_dir}")
  file(CONFIGURE OUTPUT "${out_dir}/payload_table.inc" CONTENT "${table}")
  set(PAYLOAD_STRINGS "${strings}")
  set(PAYLOAD_BINS "${bins}")
  set(RESOURCES_DIR "${resources_dir}")
  configure_file("${resources_dir}/duravix-installer.rc.in" "${out_dir}/duravix-installer.rc" @ONLY)
  # The payload files, for the resource script's dependencies.
  set(DURAVIX_PAYLOAD_FILES "${files}" PARENT_SCOPE)
endfunction()
