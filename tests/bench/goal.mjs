// One line per speed goal, the same in every page and host bench, so that `make bench`
// reads as a list of verdicts. A goal is a ratio against a floor measured in the same run
// (so it holds on any machine), an absolute bound, or both; every bound given must hold.
//   goalRow({ name: 'field frame p95', value: 3.1, unit: 'ms',
//             floor: { name: "meadow's p95", value: 2.0 }, maxRatio: 2, max: 4 });
// prints
//   goal  field frame p95: 3.10 ms | floor meadow's p95 2.00 ms | 1.55x (goal <= 2x, <= 4 ms) | MET
// and answers whether the goal was met.

const figure = (value) => (Math.abs(value) >= 100 ? value.toFixed(0) : value.toFixed(2));

export function goalRow({ name, value, unit = 'ms', floor = null, maxRatio = null, max = null }) {
  const parts = [`${name}: ${figure(value)} ${unit}`];
  const bounds = [];
  let met = Number.isFinite(value);
  if (floor) {
    const floorUnit = floor.unit ?? unit;
    parts.push(`floor ${floor.name} ${figure(floor.value)} ${floorUnit}`);
    const ratio = value / floor.value;
    if (maxRatio !== null) {
      bounds.push(`<= ${maxRatio}x`);
      met = met && floor.value > 0 && ratio <= maxRatio;
    }
    parts.push(`${figure(ratio)}x`);
  }
  if (max !== null) {
    bounds.push(`<= ${max} ${unit}`);
    met = met && value <= max;
  }
  parts[parts.length - 1] += ` (goal ${bounds.join(', ')})`;
  parts.push(met ? 'MET' : 'MISSED');
  console.log(`goal  ${parts.join(' | ')}`);
  return met;
}
