# The checks of a Windows zip, paridispari-<version>-win<bits>.zip. run.sh runs check_CHECK with
# what the build knows of the zip: FILE, UNPACKED, SOURCE_DIR, BUILD_DIR, VERSION, EPOCH, MAP,
# the tools NM, OBJDUMP, CXX_COMPILER and GIT, TOOLCHAIN and EMULATOR (Wine). A check is declared
# as a test where the build meets each condition that its line names after "when:", as in
# linux.sh.
# shellcheck shell=bash
# shellcheck disable=SC2154,SC2164 # run.sh sets name, tree and check, and runs with set -e
# shellcheck disable=SC2016 # the README's backquotes are Markdown's, not the shell's

# Prints its input as the Windows zips hold it: a byte order mark, CR LF, and links to the .txt
# names.
as_windows_text() {
  printf '\xEF\xBB\xBF'
  sed -e 's/\[LICENSE\](LICENSE)/[LICENSE.txt](LICENSE.txt)/g; s/](LICENSE)/](LICENSE.txt)/g' \
    -e 's/\[CHANGELOG\.md\](CHANGELOG\.md)/[CHANGELOG.txt](CHANGELOG.txt)/g' \
    -e 's/](CHANGELOG\.md)/](CHANGELOG.txt)/g; s/$/\r/'
}


check_contents() {
  local notes listed
  listed=$(reader notices "$FILE" "$MAP")
  mapfile -t notes <<<"$listed"
  notes=("${notes[@]/#/$name/}")
  notes=("${notes[@]/%/.txt}")
  unpack "$FILE" "$name/bin/paridispari.exe" "$name/"{README,LICENSE,CHANGELOG}.txt "${notes[@]}"
}

# Dated by the release in UTC to the two seconds a zip tells (Info-ZIP takes an odd second up),
# with no extra field such as the owner's.
check_entries() {
  local extra
  expect_normal_entries "$(TZ=UTC0 zipinfo -T "$FILE" | sed '1,2d;$d')" \
    "$(date -u -d "@$(((EPOCH + 1) / 2 * 2))" '+%Y%m%d.%H%M%S')" 'mode = $1; when = $7; name = $8'
  ! extra=$(zipinfo -v "$FILE" | grep -E 'length of extra field: +[1-9]') ||
    fail "$FILE: expected no extra fields (zip -X), found: $extra"
}

check_report() { expect_report "$tree/bin/paridispari.exe" "$tree/README.txt"; }

# The program: its kind, its DLLs, the header's features and oldest Windows (the one the README
# names), the version resource and the manifest.
check_program() {
  local exe=$tree/bin/paridispari.exe description features="DYNAMIC_BASE NX_COMPAT" header minimum
  local manifest
  description=$(file -b "$exe")
  case $description in
    "PE32 executable (console) "*) ;;
    "PE32+ executable (console) "*) features+=" HIGH_ENTROPY_VA" ;;
    *) fail "$exe is $description, not a Windows console program" ;;
  esac
  "$NM" "$exe" 2>&1 | grep 'no symbols' || fail "$exe is not stripped"
  header=$("$OBJDUMP" -p "$exe")
  diff <(printf '%s\n' KERNEL32.dll msvcrt.dll) \
    <(sed -n 's/^\tDLL Name: //p' <<<"$header" | sort) ||
    fail "$exe: expected the DLLs KERNEL32.dll and msvcrt.dll only (<), found those (>)"
  for feature in $features; do
    grep -x $'\t*'"$feature" <<<"$header" || fail "$exe: its header lacks $feature"
  done
  # The README says it as "runs on Windows Vista (version 6.0)".
  minimum=$(sed -n 's/.*runs on Windows [A-Za-z]* (version \([0-9.]*\)).*/\1/p' \
    "$SOURCE_DIR/README.md")
  diff <(printf '%s\n' "$minimum" "$minimum") <(awk '
    /^Major(OSystem|Subsystem)Version/ { major = $2 }
    /^Minor(OSystem|Subsystem)Version/ { print major "." $2 }' <<<"$header") ||
    fail "$exe: expected Windows $minimum as the oldest for the OS and the subsystem"
  diff <(printf '%s\n' FileVersion "$VERSION" ProductVersion "$VERSION") \
    <(wrestool -x --raw --type=version "$exe" | strings -el |
      grep -A1 -x -e FileVersion -e ProductVersion | grep -vx -- --) ||
    fail "$exe: expected the version resource to name $VERSION"
  manifest=$(wrestool -x --raw --type=24 --name=1 "$exe")
  grep 'level="asInvoker"' <<<"$manifest" ||
    fail "$exe: expected a manifest that asks for asInvoker, found: ${manifest:-no manifest}"
  # Neither the link nor the strip stamps a time into the header.
  grep -x $'Time/Date\t\tThu Jan  1 00:00:00 1970' <(TZ=UTC0 "$OBJDUMP" -p "$exe") ||
    fail "$exe: expected the header's time 0, found: $(grep '^Time/Date' <<<"$header")"
}

# Text that Notepad reads on every Windows the program runs on.
check_documents() {
  local document text bom
  for document in README.md LICENSE CHANGELOG.md; do
    text=$tree/${document%.md}.txt
    bom=$(head -c3 "$text" | od -An -tx1 | tr -d ' \n')
    [[ $bom == efbbbf ]] || fail "$text: expected a UTF-8 byte order mark, ef bb bf, found: $bom"
    diff <(grep -v '^- Linux: ' "$SOURCE_DIR/$document" | as_windows_text) "$text" ||
      fail "$text is not $document, without a Linux line, as Windows text (<), but (>)"
  done
  reader expect-notices "$FILE" "$MAP" "$tree/third-party"
  expect_run_first "$tree/README.txt" '- Windows: `bin\paridispari.exe`' '- Linux: '
}

check_cyclonedx() { expect_valid_bill_of_materials "$FILE.cdx.json"; }

# Without Wine, the program alone builds, and configuring the tests stops, naming Wine and its
# package. An edit of the program's manifest reaches it rebuilt.
check_without_emulator() { # when: git, emulator
  expect_builds_without_emulator
  sed -i 's|</assembly>|<!-- edited --></assembly>|' src/paridispari.manifest
  clean_run program.log cmake --build build --target paridispari
  wrestool -x --raw --type=24 --name=1 build/paridispari.exe | grep -F 'edited' ||
    fail "the rebuilt program does not hold the edited manifest"
}
