import { quoteIdent } from '../db';
import { HttpError } from '../http';
import type { Catalog, Routine } from './catalog';
import { badRequest } from './query';
import { jsonArray, Params } from './sql';

export interface RpcStatement {
  sql: string;
  params: unknown[];
  returnsVoid: boolean;
  returnsSet: boolean;
}

function pickRoutine(catalog: Catalog, name: string, argNames: string[]): Routine {
  const candidates = catalog.routines.get(name) ?? [];
  const match = candidates.find(
    (routine) =>
      argNames.every((arg) => routine.args.some((a) => a.name === arg)) &&
      routine.args.every((a) => a.hasDefault || argNames.includes(a.name)),
  );
  if (!match) {
    throw new HttpError(404, {
      code: 'PGRST202',
      message: `Could not find the function public.${name}(${argNames.join(', ')}) in the schema cache`,
      details: null,
      hint: null,
    });
  }
  return match;
}

/** A call of a public function with named, bound arguments. */
export function rpcStatement(catalog: Catalog, name: string, args: Record<string, unknown>): RpcStatement {
  if (!/^[A-Za-z_][A-Za-z0-9_]*$/.test(name)) throw badRequest('Invalid function name');
  const routine = pickRoutine(catalog, name, Object.keys(args));
  const params = new Params();
  const list = routine.args
    .filter((arg) => arg.name in args)
    .map((arg) => {
      const value = args[arg.name];
      const bound = value !== null && typeof value === 'object' ? JSON.stringify(value) : value;
      return `${quoteIdent(arg.name)} => ${params.add(bound)}::${arg.type}`;
    })
    .join(', ');
  const call = `public.${quoteIdent(name)}(${list})`;
  const sql = routine.returnsSet ? jsonArray(`select * from ${call}`) : `select to_json(${call})::text as body`;
  return { sql, params: params.values, returnsVoid: routine.returnsVoid, returnsSet: routine.returnsSet };
}
