-- One million characters written into an array one at a time, then written out, as chars.txt.
local parts = {}
for i = 1, 1000000 do
  parts[i] = string.char(97 + i % 26)
end
io.write(table.concat(parts))
print()
