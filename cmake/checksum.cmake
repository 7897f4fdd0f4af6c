# Writes FILE.sha256 beside FILE, in sha256sum's format, and says the hash.
function(write_sha256 file)
  file(SHA256 "${file}" hash)
  get_filename_component(name "${file}" NAME)
  file(WRITE "${file}.sha256" "${hash}  ${name}\n")
  message(STATUS "${name}: sha256 ${hash}")
endfunction()
