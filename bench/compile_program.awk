# Writes one module of about n lines of realistic code (awk -v lang=tav|lua
# -v n=25000 -v mod=1) for the realistic compile row of bench/speed_table.sh:
# a helper function, then functions of about 20 lines, each with a
# two-way IF with ELSE, a FOR whose body holds a one-line IF and a string
# join, a REPEAT ... UNTIL loop that calls the helper, string joins with
# NUMTOSTR / tostring and a RETURN. The same structure in Tavoret and Lua
# (Lua's blocks end with `end` lines, so its text has a few more lines);
# mod keeps the names of the four modules apart.
BEGIN {
  F = sprintf("%c%c", 16, 20); M = sprintf("%c%c", 16, 18); L = sprintf("%c%c", 16, 21); O = sprintf("%c%c", 16, 19)
  h = "h" mod
  if (lang == "tav") { print "FUNCTION " h "(x, y)"; print O "RETURN x * y + 1" }
  else print "function " h "(x, y) return x * y + 1 end"
  lines = 2; fn = 0
  while (lines + 22 <= n) {
    fn++; g = "g" mod "_" fn
    if (lang == "tav") {
      print "FUNCTION " g "(a, b)"
      print F "total = 0"
      print M "name = \"item\""
      print M "IF a > b THEN"
      print M O "total = a - b"
      print M "ELSE"
      print M O "total = b - a"
      print M "FOR i = 1 TO 10"
      print M F "total = total + i * a"
      print M M "IF total > 100 THEN total = total / 2"
      print M L "name = name & \"x\""
      print M "k = 0"
      print M "REPEAT"
      print M F "k = k + 1"
      print M L "total = total + " h "(k, b)"
      print M "UNTIL k >= 3"
      print M "label = \"g\" & NUMTOSTR(total) & name"
      print M "IF label <> \"\" THEN total = total + 1"
      print M "WHILE total > 1000 DO total = total / 10"
      print L "RETURN total"
      lines += 20
    } else {
      print "function " g "(a, b)"
      print "local total = 0"
      print "local name = \"item\""
      print "if a > b then"
      print "total = a - b"
      print "else"
      print "total = b - a"
      print "end"
      print "for i = 1, 10 do"
      print "total = total + i * a"
      print "if total > 100 then total = total / 2 end"
      print "name = name .. \"x\""
      print "end"
      print "local k = 0"
      print "repeat"
      print "k = k + 1"
      print "total = total + " h "(k, b)"
      print "until k >= 3"
      print "local label = \"g\" .. tostring(total) .. name"
      print "if label ~= \"\" then total = total + 1 end"
      print "while total > 1000 do total = total / 10 end"
      print "return total"
      print "end"
      lines += 20
    }
  }
  if (lang == "tav") print "PRINTLN 1"
  else print "print(1)"
}
