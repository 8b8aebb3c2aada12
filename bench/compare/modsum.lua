-- The modular sum over two globals, as modsum.txt.
s = 0
for i = 1, 100000000 do
  s = (s + i) % 1000003
end
print(s)
