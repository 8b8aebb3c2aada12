-- A sieve of Eratosthenes over an integer array of 10 million, as sieve.txt.
local n = 10000000
local flags = {}
for i = 1, n do flags[i] = 0 end
local count = 0
for i = 2, n do
  if flags[i] == 0 then
    count = count + 1
    if i <= 3162 then
      local j = i * i
      while j <= n do
        flags[j] = 1
        j = j + i
      end
    end
  end
end
print(count)
