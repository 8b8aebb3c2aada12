-- A virtual method called 10 million times on objects of two classes held in an array, as dispatch.txt.
local Small = {}
Small.__index = Small
function Small:step(total) return total + 1 end
local Large = {}
Large.__index = Large
function Large:step(total) return total + 3 end
local objects = {setmetatable({}, Small), setmetatable({}, Large)}
local total = 0
for i = 1, 10000000 do
  total = objects[i % 2 + 1]:step(total)
end
print(total)
