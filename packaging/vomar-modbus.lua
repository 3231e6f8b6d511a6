-- Vomar writes serial frames with the user link type 147 (USER0), one
-- packet per frame; this decodes them as Modbus RTU, so a capture from
-- vomar-capture or Vomar's export opens readable without setting up a user
-- link type (Edit > Preferences > Protocols > DLT_USER).
DissectorTable.get("wtap_encap"):add(wtap_encaps.USER0, Dissector.get("mbrtu"))
