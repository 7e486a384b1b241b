/** The host's settings on a fresh profile, as get_settings answers them. */
export const DEFAULT_SETTINGS = {
  toggleHotkey: 'Alt+N',
  lockHotkey: 'Alt+L',
  autoShow: false,
  handsFree: {
    scrollDown: '',
    scrollUp: '',
    tickNext: '',
    untickLast: '',
    counterUp: '',
    counterDown: '',
    nextNote: '',
    previousNote: '',
  },
};
