# How the documents ship: their links name the documents as they are called where they ship.

# Sets OUT to TEXT with its links to each document NAME renamed to NEW, given as NAME NEW pairs.
function(paridispari_rename_links out text)
  while(ARGN)
    list(POP_FRONT ARGN name new)
    string(REPLACE "[${name}](${name})" "[${new}](${new})" text "${text}")
    string(REPLACE "](${name})" "](${new})" text "${text}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Sets OUT to TEXT as the Windows zips hold their text files, which Notepad opens from Explorer on
# every Windows the program runs on: a byte order mark for their UTF-8, Windows line ends, and
# links to the documents by the names they have there.
function(paridispari_windows_text out text)
  paridispari_rename_links(text "${text}" README.md README.txt LICENSE LICENSE.txt
                           CHANGELOG.md CHANGELOG.txt)
  string(ASCII 239 187 191 bom)
  string(REPLACE "\n" "\r\n" text "${bom}${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
