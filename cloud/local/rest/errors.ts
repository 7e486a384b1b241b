import { HttpError } from '../http';

const STATUS_BY_CODE: Record<string, number> = {
  '23505': 409,
  '23503': 409,
  '40001': 409,
  '42501': 403,
  '42P01': 404,
  '42883': 404,
  '42703': 400,
  '22P02': 400,
  '22023': 400,
  '22001': 400,
  '23502': 400,
  '23514': 400,
  P0001: 400,
  P0002: 400,
  '22007': 400,
  '22008': 400,
};

/** Turns a database error into PostgREST's error answer. */
export function restError(error: unknown, anonymous: boolean): HttpError {
  if (error instanceof HttpError) return error;
  const pgError = error as { code?: string; message?: string; detail?: string; hint?: string };
  if (!pgError.code)
    return new HttpError(500, { code: 'PGRST000', message: 'Internal error', details: null, hint: null });
  let status =
    STATUS_BY_CODE[pgError.code] ?? (pgError.code.startsWith('22') || pgError.code.startsWith('23') ? 400 : 500);
  if (status === 403 && anonymous) status = 401;
  return new HttpError(status, {
    code: pgError.code,
    message: pgError.message ?? '',
    details: pgError.detail ?? null,
    hint: pgError.hint ?? null,
  });
}
