-- A Mandelbrot set of 800 by 600 points and 100 iterations in floating point, as mandelbrot.txt.
local inside = 0
for py = 0, 599 do
  local ci = py * (2.0 / 600) - 1.0
  for px = 0, 799 do
    local cr = px * (3.0 / 800) - 2.0
    local zr, zi, k = 0.0, 0.0, 0
    while k < 100 and zr * zr + zi * zi <= 4.0 do
      zr, zi = zr * zr - zi * zi + cr, 2.0 * zr * zi + ci
      k = k + 1
    end
    if k == 100 then inside = inside + 1 end
  end
end
print(inside)
