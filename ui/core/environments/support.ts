/**
 * Build setting: the maker's support chat behind the shell's "Support" link
 * (a WhatsApp click-to-chat address). Set it for each distribution.
 */
export const SUPPORT_CHAT_URL = 'https://wa.me/message/TOBAROSUPPORT';
