# Run by CPack once the packages are built, to mend two things its DEB
# generator gets wrong here:
# - it adds postinst and postrm scripts that call ldconfig for a library in any
#   folder below /usr/lib, the private /usr/lib/velmora too, which the loader
#   never searches by itself; the package needs no maintainer script;
# - the -dbgsym package's md5sums names the files by their paths on the build
#   machine, and its documentation folder is missing: like every Debian -dbgsym
#   package, it gets a link to the main package's (which it depends on).
set(compression gzip)
if(CPACK_DEBIAN_COMPRESSION_TYPE)
  set(compression ${CPACK_DEBIAN_COMPRESSION_TYPE})
endif()

function(write_md5sums tree)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
  list(SORT files)
  set(sums "")
  foreach(file IN LISTS files)
    if(NOT IS_SYMLINK ${tree}/${file})
      file(MD5 ${tree}/${file} sum)
      string(APPEND sums "${sum}  ${file}\n")
    endif()
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/finishing)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(package MATCHES "-dbgsym_[^/]*\\.ddeb$")
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${CPACK_PACKAGE_NAME} ${tree}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym SYMBOLIC)
    write_md5sums(${tree})
  else()
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Z${compression} -z6 --build ${tree} ${package}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
