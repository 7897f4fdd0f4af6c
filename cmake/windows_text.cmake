# Sets OUT to TEXT as the Windows zips hold their text files, which Notepad opens from Explorer on
# every Windows the program runs on: a byte order mark for their UTF-8, Windows line ends, and
# links to the documents by the names they have there.
function(paridispari_windows_text out text)
  foreach(linked IN ITEMS README.md LICENSE CHANGELOG.md)
    get_filename_component(name ${linked} NAME_WE)
    string(REPLACE "[${linked}](${linked})" "[${name}.txt](${name}.txt)" text "${text}")
    string(REPLACE "](${linked})" "](${name}.txt)" text "${text}")
  endforeach()
  string(ASCII 239 187 191 bom)
  string(REPLACE "\n" "\r\n" text "${bom}${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
