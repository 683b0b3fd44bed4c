// A large input made from a fixed seed: schemas schemas and dependencies
// dependencies over names names, each list drawn with a small linear
// congruential generator, so that every run checks the same bytes.
'use strict';

function bigInput(dependencies, names, schemas, seed) {
  let state = seed >>> 0;
  const next = (limit) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % limit;
  };
  const list = (size) => Array.from({length: size}, () => 'N' + next(names)).join(', ');
  const out = [];
  for (let i = 0; i < schemas; ++i) out.push(list(2 + next(12)));
  for (let i = 0; i < dependencies; ++i) out.push(`${list(1 + next(3))} -> ${list(1 + next(2))}`);
  return out.join('\n') + '\n';
}

module.exports = {bigInput};
