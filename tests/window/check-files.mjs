// Checks a project folder after the program was killed: every record file is whole JSON of its
// kind, the meta is a project, and every word given on the command line is in some document.
// Prints one line of JSON: {"files", "damaged": [names], "project": bool, "missing": [words]}.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const [dir, ...words] = process.argv.slice(2);
const damaged = [];
let files = 0;
const texts = [];
const parse = (path, check) => {
  files++;
  try {
    const value = JSON.parse(readFileSync(path, 'utf8'));
    if (!check(value)) throw new Error('not a record');
    return value;
  } catch {
    damaged.push(path.slice(dir.length + 1));
    return null;
  }
};
const isObject = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);
// .tmp files are writes in progress, which no reader ever opens: cut-off ones are expected.
const records = (sub) => readdirSync(join(dir, sub)).filter((n) => !n.endsWith('.tmp'));

const meta = parse(join(dir, 'project.json'), (v) => isObject(v) && isObject(v.nodes));
for (const name of records('docs')) {
  const doc = parse(join(dir, 'docs', name), (v) => isObject(v) && typeof v.html === 'string');
  if (doc) texts.push(doc.html);
}
for (const name of records('snaps')) parse(join(dir, 'snaps', name), (v) => isObject(v) && Array.isArray(v.list));
const all = texts.join(' ');
const missing = words.filter((w) => !all.includes(w));
console.log(JSON.stringify({ files, damaged, project: meta !== null, missing }));
