// Short "how long ago" texts for note rows and the sync footer.
export function relativeTime(time: number, now: number = Date.now(), locale?: string): string {
  const seconds = Math.round((now - time) / 1000);
  if (seconds < 45) return 'just now';
  if (seconds < 3_600) return `${Math.round(seconds / 60)}m ago`;
  if (seconds < 86_400) return `${Math.round(seconds / 3_600)}h ago`;
  if (seconds < 604_800) return `${Math.round(seconds / 86_400)}d ago`;
  return new Date(time).toLocaleDateString(locale);
}
