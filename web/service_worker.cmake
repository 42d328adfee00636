# Writes SITE/sw.js from TEMPLATE with the FILES it caches (comma-separated), each with the SHA-256
# of its content, and a version made of their content.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" FILES "${FILES}")
set(hashes "")
# The page itself, as its folder's address, first.
file(SHA256 ${SITE}/index.html h)
set(entries "  ['./', '${h}'],\n")
foreach(f ${FILES})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND hashes ${h})
  string(APPEND entries "  ['${f}', '${h}'],\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} text)
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "${entries}" text "${text}")
file(WRITE ${SITE}/sw.js "${text}")
