/** Quiet time after the last local edit before the note's text is reported; keeps cache writes off the typing path. */
export const TEXT_REPORT_DELAY_MS = 600;

/**
 * Reports a note's plain text once edits pause, and at once when the note
 * closes with a report pending. `textOf` answers null when no editor shows
 * this note any more; then nothing is reported.
 */
export class TextReporter {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly noteId: string,
    private readonly textOf: () => string | null,
    private readonly onText: (noteId: string, text: string) => void,
    private readonly delayMs = TEXT_REPORT_DELAY_MS,
  ) {}

  /** A local edit happened: restart the wait. */
  edited(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = setTimeout(() => this.report(), this.delayMs);
  }

  /** Sends a pending report now (the note is closing). */
  flush(): void {
    if (this.timer) this.report();
  }

  private report(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    const text = this.textOf();
    if (text !== null) this.onText(this.noteId, text);
  }
}
