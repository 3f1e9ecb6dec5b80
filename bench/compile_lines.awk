# Writes one module of n lines (awk -v lang=tav|lua|py -v n=25000) for the
# compile row of bench/speed_table.sh: functions of 10,000 lines that are
# never called (a function holds at most 32767 labels and blocks), each
# setting 200 locals and then mixing assignments with calls, one-line IF,
# FOR and WHILE statements and string joins over 50 names. The same lines
# in Tavoret, Lua and Python, so that the compilers parse like with like.
BEGIN {
  F = sprintf("%c%c", 16, 20); M = sprintf("%c%c", 16, 18); L = sprintf("%c%c", 16, 21)
  per = 10000; lines = 0; fn = 0
  if (lang == "py") print "import math"
  while (lines + 2 <= n) {
    body = per; if (lines + body + 1 > n) body = n - lines - 1
    fn++
    if (lang == "tav") print "FUNCTION f" fn "(a, b)"
    else if (lang == "lua") print "function f" fn "(a, b)"
    else print "def f" fn "(a, b):"
    lines++
    for (k = 1; k <= body; k++) {
      if (lang == "tav") pre = (k == 1) ? F : (k == body ? L : M)
      else if (lang == "py") pre = "    "
      else pre = ""
      if (k <= 200) { v = (k - 1) % 50; w = substr("xyst", int((k - 1) / 50) + 1, 1)
        val = (w == "t") ? "\"\"" : "0"
        print pre w v " = " val; continue }
      v = k % 50; q = k % 5
      if (lang == "tav") {
        if (q == 0) s = "x" v " = a * 2 + SIN(b) - 3.5"
        else if (q == 1) s = "IF x" v " > 3 THEN y" v " = x" v " / 2"
        else if (q == 2) s = "FOR i = 1 TO 10 DO s" v " = s" v " + i ^ 2"
        else if (q == 3) s = "t" v " = \"value \" & NUMTOSTR(y" v ")"
        else s = "WHILE y" v " > 1 DO y" v " = y" v " / 2"
      } else if (lang == "lua") {
        if (q == 0) s = "x" v " = a * 2 + math.sin(b) - 3.5"
        else if (q == 1) s = "if x" v " > 3 then y" v " = x" v " / 2 end"
        else if (q == 2) s = "for i = 1, 10 do s" v " = s" v " + i ^ 2 end"
        else if (q == 3) s = "t" v " = \"value \" .. tostring(y" v ")"
        else s = "while y" v " > 1 do y" v " = y" v " / 2 end"
      } else {
        if (q == 0) s = "x" v " = a * 2 + math.sin(b) - 3.5"
        else if (q == 1) s = "if x" v " > 3: y" v " = x" v " / 2"
        else if (q == 2) s = "for i in range(1, 11): s" v " = s" v " + i ** 2"
        else if (q == 3) s = "t" v " = \"value \" + str(y" v ")"
        else s = "while y" v " > 1: y" v " = y" v " / 2"
      }
      print pre s
    }
    if (lang == "lua") print "end"
    lines += body
  }
  if (lang == "tav") print "PRINTLN 1"
  else print "print(1)"
}
