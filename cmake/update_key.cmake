# The development update key (minisign key ID CF249F126BD928E6), as the
# Base64 of its public key file that scripts/package hands to
# TARVO_UPDATE_PUBKEY. Its secret half is not guarded like a release key, so
# a copy that trusts it would install a package signed by anyone who has the
# development tree: releases are signed with a key made offline
# (docs/releasing.md).
set(TARVO_DEVELOPMENT_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQ0YyNDlGMTI2QkQ5MjhFNgpSV1RtS05sckVwOGt6M2pCSjBQZEs4R2t5cEtGdUY1ZFpGdDdsbWFoc2ZLbjJONFh4a2x6RmJhdQo=")

# tarvo_check_update_key(PUBKEY): warns when PUBKEY is the development key.
function(tarvo_check_update_key pubkey)
  if(pubkey STREQUAL TARVO_DEVELOPMENT_PUBKEY)
    message(WARNING "This build trusts the development update key (CF249F126BD928E6): "
                    "sign releases with the release key and build them with it, "
                    "as docs/releasing.md says.")
  endif()
endfunction()

# Run as a script (cmake -DPUBKEY=... -P update_key.cmake), for its test.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tarvo_check_update_key("${PUBKEY}")
endif()
